/*
 * Describes the table that gives each nanobot kind its hero experience, and offers two lookups: by
 * id text, which searches the rows, and by enum value, which goes through an index of the four
 * known names.
 */
#pragma once

#include "core/configurations/ConfigurationBase.h"
#include "progression/detail/RowIndex.h"

#include "engine/base/TypeInfo.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zentu
{

// One nanobot kind: the hero experience one nanobot of it gives.
class NanobotsRow final
{
public:
    [[nodiscard]] const std::string& id() const { return m_Id; }
    [[nodiscard]] std::int32_t amount() const { return m_Amount; }

    void Deserialize(const ConfigurationColumns& columns);

private:
    std::string m_Id;
    std::int32_t m_Amount = 0;
};

// The table "Nanobots", one row per nanobot kind.
class Nanobots final : public ConfigurationBase<NanobotsRow>
{
    ENGINE_TYPE(Nanobots)

public:
    // Each value is its name's position in m_Index's list, so the two must keep the same order:
    // nanobot3 is 2, the third name.
    enum class Ids
    {
        nanobot1 = 0,
        nanobot2 = 1,
        nanobot3 = 2,
        nanobot4 = 3,
    };

    void RebuildIndex() override { m_Index.Rebuild(rows); }

    [[nodiscard]] const NanobotsRow* GetRow(std::string_view id) const { return detail::FirstRowWithId(rows, id); }
    [[nodiscard]] const NanobotsRow* GetRow(Ids id) const { return m_Index.Get(rows, static_cast<std::size_t>(id)); }

private:
    detail::RowIndex<4> m_Index{{"nanobot1", "nanobot2", "nanobot3", "nanobot4"}};
};

} // namespace zentu
