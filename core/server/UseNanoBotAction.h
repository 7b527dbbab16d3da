#pragma once

#include "core/server/BufferServerAction.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zentu
{

// A batched action, "usenanobot". A nanobot used on a hero: clientLeveledUp tells whether the hero rose a level by it
// on the device. Its fields go in the order the server reads them, whatever the order of the arguments.
class UseNanoBotAction final : public BufferServerAction<DatabaseResultObject>
{
    ENGINE_TYPE(UseNanoBotAction)

public:
    // For a batch read back from the device: the fields come from the stored entry.
    UseNanoBotAction() = default;
    UseNanoBotAction(std::string nanoBotId, std::string heroId, bool clientLeveledUp);

    [[nodiscard]] std::string_view id() const override { return "usenanobot"; }
    void OnSuccess() override;
};

} // namespace zentu
