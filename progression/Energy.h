#pragma once

#include "core/configurations/ConfigurationBase.h"
#include "progression/detail/RowIndex.h"

#include "engine/base/TypeInfo.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zentu
{

// One named value of the energy table.
class EnergyRow final
{
public:
    [[nodiscard]] const std::string& id() const { return m_Id; }
    [[nodiscard]] std::int32_t Value() const { return m_Value; }

    void Deserialize(const ConfigurationColumns& columns);

private:
    std::string m_Id;
    std::int32_t m_Value = 0;
};

// The table "Energy": the size of the energy stock ("Max", units), the seconds each unit takes to come back
// ("RefillTime") and the hard-mode cost factor ("HardMissionEnergyCoef").
class Energy final : public ConfigurationBase<EnergyRow>
{
    ENGINE_TYPE(Energy)

public:
    enum class Ids
    {
        Max = 0,
        RefillTime = 1,
    };

    void RebuildIndex() override;

    // The first row whose id is exactly that text; null when there is none.
    [[nodiscard]] const EnergyRow* GetRow(std::string_view id) const { return detail::FirstRowWithId(rows, id); }
    // The indexed row as the last rebuild found it; null when the rows have none of that id.
    [[nodiscard]] const EnergyRow* GetRow(Ids id) const { return m_Index.Get(rows, static_cast<std::size_t>(id)); }
    // How many times the rows were replaced (loading included): readers that warn about the rows once per
    // replacement compare it.
    [[nodiscard]] std::uint64_t RebuildCount() const { return m_RebuildCount; }

private:
    detail::RowIndex<2> m_Index{{"Max", "RefillTime"}};
    std::uint64_t m_RebuildCount = 0;
};

} // namespace zentu
