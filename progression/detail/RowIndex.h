#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace zentu::detail
{

// The first row, in table order, whose id() is exactly that text; null when there is none.
template <typename TRow>
[[nodiscard]] const TRow* FirstRowWithId(const std::vector<TRow>& rows, std::string_view id)
{
    for (const TRow& row : rows)
    {
        if (row.id() == id)
            return &row;
    }
    return nullptr;
}

// A table's lookup of a fixed list of row ids (a table's Ids), rebuilt after every replacement of its rows. It keeps
// positions, not pointers, and checks them on each read, so a stale lookup gives none rather than a freed row.
template <std::size_t N>
class RowIndex final
{
public:
    explicit constexpr RowIndex(std::array<std::string_view, N> ids)
        : m_Ids(ids)
    {
    }

    template <typename TRow>
    void Rebuild(const std::vector<TRow>& rows)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            const TRow* row = FirstRowWithId(rows, m_Ids[i]);
            m_Positions[i] =
                row != nullptr ? std::optional<std::size_t>(static_cast<std::size_t>(row - rows.data())) : std::nullopt;
        }
    }

    // The row the last rebuild found for entry i of the ids; null when it found none or i is out of range.
    template <typename TRow>
    [[nodiscard]] const TRow* Get(const std::vector<TRow>& rows, std::size_t i) const
    {
        if (i >= N || !m_Positions[i] || *m_Positions[i] >= rows.size())
            return nullptr;
        return &rows[*m_Positions[i]];
    }

private:
    std::array<std::string_view, N> m_Ids;
    std::array<std::optional<std::size_t>, N> m_Positions{};
};

} // namespace zentu::detail
