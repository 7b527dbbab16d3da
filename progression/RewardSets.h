#pragma once

#include "core/configurations/ConfigurationBase.h"
#include "progression/detail/RowIndex.h"

#include "engine/base/TypeInfo.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zentu
{

// One set of mission rewards: the range of soft currency and, as JSON objects from id to number, the cards and
// nanobots it gives (1 or more: sure; between 0 and 1: a chance). The cells are read by the rewards, not here.
class RewardSetsRow final
{
public:
    [[nodiscard]] const std::string& id() const { return m_Id; }
    [[nodiscard]] std::int32_t softMin() const { return m_Softmin; }
    [[nodiscard]] std::int32_t softMax() const { return m_Softmax; }
    [[nodiscard]] const std::string& cards() const { return m_Cards; }
    [[nodiscard]] const std::string& bots() const { return m_Bots; }

    void Deserialize(const ConfigurationColumns& columns);

private:
    std::string m_Id;
    std::int32_t m_Softmin = 0;
    std::int32_t m_Softmax = 0;
    std::string m_Cards;
    std::string m_Bots;
};

// The table "RewardSets", named by the mission table's reward columns.
class RewardSets final : public ConfigurationBase<RewardSetsRow>
{
    ENGINE_TYPE(RewardSets)

public:
    // reward1 0 to reward20 19.
    enum class Ids
    {
        reward1 = 0,
        reward2,
        reward3,
        reward4,
        reward5,
        reward6,
        reward7,
        reward8,
        reward9,
        reward10,
        reward11,
        reward12,
        reward13,
        reward14,
        reward15,
        reward16,
        reward17,
        reward18,
        reward19,
        reward20,
    };

    void RebuildIndex() override { m_Index.Rebuild(rows); }

    [[nodiscard]] const RewardSetsRow* GetRow(std::string_view id) const { return detail::FirstRowWithId(rows, id); }
    [[nodiscard]] const RewardSetsRow* GetRow(Ids id) const { return m_Index.Get(rows, static_cast<std::size_t>(id)); }

private:
    detail::RowIndex<20> m_Index{{"reward1",  "reward2",  "reward3",  "reward4",  "reward5",  "reward6",  "reward7",
                                  "reward8",  "reward9",  "reward10", "reward11", "reward12", "reward13", "reward14",
                                  "reward15", "reward16", "reward17", "reward18", "reward19", "reward20"}};
};

} // namespace zentu
