#pragma once

#include "core/server/BufferServerAction.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zentu
{

// A batched action, "evolvehero". A hero evolved to its next tier: the cards and soft currency the client spent on it.
// Its fields go in the order the server reads them, whatever the order of the arguments.
class EvolveHeroAction final : public BufferServerAction<DatabaseResultObject>
{
    ENGINE_TYPE(EvolveHeroAction)

public:
    // For a batch read back from the device: the fields come from the stored entry.
    EvolveHeroAction() = default;
    EvolveHeroAction(std::string heroId, std::int64_t cardsUsed, std::int64_t softCurrencySpent);

    [[nodiscard]] std::string_view id() const override { return "evolvehero"; }
    void OnSuccess() override;
};

} // namespace zentu
