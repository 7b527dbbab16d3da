#pragma once

#include "core/server/BufferServerAction.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zentu
{

// A batched action, "cacheheropower". A hero's power changed: the server keeps the new value.
// Its fields go in the order the server reads them, whatever the order of the arguments.
class CacheHeroPowerAction final : public BufferServerAction<DatabaseResultObject>
{
    ENGINE_TYPE(CacheHeroPowerAction)

public:
    // For a batch read back from the device: the fields come from the stored entry.
    CacheHeroPowerAction() = default;
    CacheHeroPowerAction(std::string heroId, std::int64_t power);

    [[nodiscard]] std::string_view id() const override { return "cacheheropower"; }
    void OnSuccess() override;
};

} // namespace zentu
