#pragma once

#include "core/server/BufferServerAction.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zentu
{

// A batched action, "unlockhero". A hero unlocked with cards and soft currency. Defined for the server's route; the
// game never makes one. Its fields go in the order the server reads them, whatever the order of the arguments.
class UnlockHeroAction final : public BufferServerAction<DatabaseResultObject>
{
    ENGINE_TYPE(UnlockHeroAction)

public:
    // For a batch read back from the device: the fields come from the stored entry.
    UnlockHeroAction() = default;
    UnlockHeroAction(std::string heroId, std::int64_t cardsUsed, std::int64_t softCurrencySpent);

    [[nodiscard]] std::string_view id() const override { return "unlockhero"; }
    void OnSuccess() override;
};

} // namespace zentu
