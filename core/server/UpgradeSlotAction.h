#pragma once

#include "core/server/BufferServerAction.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zentu
{

// The reply to "upgradeslot": the common head and a member nothing reads.
struct UpgradeSlotActionResult : DatabaseResultObject
{
    int energyCost = 0;

    static void DeclareFields(engine::FieldTable<UpgradeSlotActionResult>& fields)
    {
        fields.AddBase<DatabaseResultObject>();
        fields.Add("energyCost", &UpgradeSlotActionResult::energyCost);
    }
};

// A batched action, "upgradeslot". One of a hero's items bought up a level: slotId is the item's slot type ("weaponId",
// "armorId" or "abilityId"), boughtIndex the item's level before the upgrade, paidSoft the soft currency spent. Its
// fields go in the order the server reads them, whatever the order of the arguments.
class UpgradeSlotAction final : public BufferServerAction<UpgradeSlotActionResult>
{
    ENGINE_TYPE(UpgradeSlotAction)

public:
    using UpgradeSlotActionResult = zentu::UpgradeSlotActionResult;

    // For a batch read back from the device: the fields come from the stored entry.
    UpgradeSlotAction() = default;
    UpgradeSlotAction(std::string heroId, std::string slotId, std::int64_t boughtIndex, std::int64_t paidSoft);

    [[nodiscard]] std::string_view id() const override { return "upgradeslot"; }
    void OnSuccess() override;
};

} // namespace zentu
