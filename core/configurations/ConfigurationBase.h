#pragma once

#include "engine/content/Resources.h"
#include "engine/serial/Asset.h"
#include "engine/serial/Sheets.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <locale>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentu
{

// Column name to cell text of one sheet row, as a row's Deserialize reads it.
using ConfigurationColumns = std::map<std::string, std::string, std::less<>>;

// A sheet a table cannot take: one that breaks engine::CheckSheetShape (no row 0, a column named twice, a row with
// a cell too few or too many), or a cell that does not convert. The message says which row and column.
class ConfigurationError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The row contract: made without arguments, filled from a column map by Deserialize, which throws
// ConfigurationError (through the ReadColumn helpers) for a cell that does not convert.
template <typename TRow>
concept ConfigurationRow = std::default_initializable<TRow> && std::movable<TRow> &&
    requires(TRow row, const ConfigurationColumns& columns)
{
    row.Deserialize(columns);
};

template <typename TRow = void>
class ConfigurationBase;

// A balancing table, shared: the asset of one id is the same object for every holder, and the configurations module
// replaces its rows in place, so every holder sees a replacement. (Unlike other assets, a table is not immutable.)
// ConfigurationBase<> is the untyped base the module works with; a table type derives from ConfigurationBase<TRow>.
template <>
class ConfigurationBase<void> : public engine::Asset
{
    ENGINE_TYPE(ConfigurationBase)

public:
    // Called after every replacement of the rows. A table that keeps a lookup over its rows rebuilds it here; the
    // base keeps none.
    virtual void RebuildIndex() {}

    // Whether the table keeps a row list that a sheet replaces. A configuration asset that derives from this base
    // alone keeps none.
    [[nodiscard]] virtual bool HasRows() const { return false; }
    [[nodiscard]] virtual std::size_t RowCount() const { return 0; }

    // Reads rows 2 and later of sheet (row 0 names the columns, row 1 is never read) into new rows and, once every
    // one of them was read, puts them in place of the old ones and rebuilds the index. Throws ConfigurationError,
    // the table keeping its rows and index, when the sheet breaks engine::CheckSheetShape or a row cannot be read,
    // and std::logic_error for a table without rows.
    void ReplaceRows(const engine::SheetRows& sheet);

    // The device's culture with "." as the decimal separator and no group separator for numbers and money: the
    // culture cells are read in, whatever the player's language. Made on first use and kept for the run.
    [[nodiscard]] static const std::locale& serializationCulture();

protected:
    ConfigurationBase() = default;

    // Builds the rows aside from sheet and swaps them in only when all were read; throws ConfigurationError
    // otherwise. sheet keeps the shape engine::CheckSheetShape checks.
    virtual void ReadRows(const engine::SheetRows& sheet);

    // The column map of sheet row rowIndex: each cell under the name of its column.
    [[nodiscard]] static ConfigurationColumns ColumnsOf(const engine::SheetRows& sheet, std::size_t rowIndex);
    // "sheet row 3: " + what, for the failure of a row's Deserialize.
    [[nodiscard]] static std::string RowFailure(std::size_t rowIndex, std::string_view what);
};

template <typename TRow>
class ConfigurationBase : public ConfigurationBase<>
{
    static_assert(
        ConfigurationRow<TRow>,
        "a row type is made without arguments and fills itself with Deserialize(const ConfigurationColumns&)");

public:
    using Row = TRow;

    // The table's rows, in sheet order.
    std::vector<TRow> rows;

    [[nodiscard]] bool HasRows() const override { return true; }
    [[nodiscard]] std::size_t RowCount() const override { return rows.size(); }

protected:
    ConfigurationBase() = default;

    void ReadRows(const engine::SheetRows& sheet) override
    {
        std::vector<TRow> read;
        read.reserve(sheet.size() > 2 ? sheet.size() - 2 : 0);
        for (std::size_t rowIndex = 2; rowIndex < sheet.size(); ++rowIndex)
        {
            const ConfigurationColumns columns = ColumnsOf(sheet, rowIndex);
            // Value-initialised: a field the sheet has no column for is zero, false or empty even in a row type
            // written without member initialisers.
            TRow row{};
            try
            {
                row.Deserialize(columns);
            }
            catch (const std::exception& failure)
            {
                throw ConfigurationError(RowFailure(rowIndex, failure.what()));
            }
            read.push_back(std::move(row));
        }
        rows = std::move(read);
    }
};

// Cell readers for a row's Deserialize: a column the map does not hold leaves the field as it is (its default); a
// present cell is converted by the field's kind, text unchanged, numbers and yes/no as engine/serial/Sheets.h reads
// them (so "1.5" is one and a half on every device). A cell that does not convert, the empty cell of a number column
// included, throws ConfigurationError naming the column and the cell.
void ReadColumn(const ConfigurationColumns& columns, std::string_view name, std::string& field);
void ReadColumn(const ConfigurationColumns& columns, std::string_view name, std::int32_t& field);
void ReadColumn(const ConfigurationColumns& columns, std::string_view name, std::int64_t& field);
void ReadColumn(const ConfigurationColumns& columns, std::string_view name, float& field);
void ReadColumn(const ConfigurationColumns& columns, std::string_view name, bool& field);

// Lets resources load the CSV file "Configurations/<id>" as the table TTable, read with the same row code as a
// server sheet; a file the table cannot take fails to load, naming the row and column. Several ids may share one
// table type (the level tables of items).
template <typename TTable>
void RegisterConfiguration(engine::Resources& resources, std::string_view id)
{
    static_assert(std::is_base_of_v<ConfigurationBase<>, TTable>,
                  "a configuration table derives from ConfigurationBase");
    static_assert(std::is_default_constructible_v<TTable>, "a configuration table can be made without arguments");
    resources.RegisterSheetType(
        "Configurations/" + std::string(id),
        [](const engine::SheetRows& sheet, const engine::AssetLoadContext& context) -> std::shared_ptr<engine::Asset> {
            auto table = std::make_shared<TTable>();
            try
            {
                table->ReplaceRows(sheet);
            }
            catch (const ConfigurationError& failure)
            {
                context.ReportFailure(failure.what());
                return nullptr;
            }
            return table;
        });
}

} // namespace zentu
