#include "core/configurations/ConfigurationBase.h"

#include "engine/base/Log.h"

#include <optional>

namespace zentu
{

namespace
{

class DotNumbers final : public std::numpunct<char>
{
protected:
    [[nodiscard]] char do_decimal_point() const override { return '.'; }
    [[nodiscard]] std::string do_grouping() const override { return {}; }
};

class DotMoney final : public std::moneypunct<char, false>
{
protected:
    [[nodiscard]] char do_decimal_point() const override { return '.'; }
    [[nodiscard]] std::string do_grouping() const override { return {}; }
};

template <typename T>
void ReadConverted(const ConfigurationColumns& columns, std::string_view name, T& field,
                   std::optional<T> (*convert)(std::string_view), std::string_view kindName)
{
    const auto cell = columns.find(name);
    if (cell == columns.end())
        return;
    const std::optional<T> value = convert(cell->second);
    // Cells come from server sheets and cache files: quoted with their control bytes escaped, so that a cell cannot
    // forge a line of the log the refusal is written to.
    if (!value)
        throw ConfigurationError(engine::Concat("column ", engine::Resources::Quote(name), ": ",
                                                engine::Resources::Quote(cell->second), " is not ", kindName));
    field = *value;
}

} // namespace

void ConfigurationBase<>::ReplaceRows(const engine::SheetRows& sheet)
{
    if (!HasRows())
        throw std::logic_error(engine::Concat("The configuration '", Path(), "' keeps no rows to replace"));
    // The server reads its tables by the same rule, so both sides read a cell under the same column or neither
    // reads the sheet.
    if (std::string shape = engine::CheckSheetShape(sheet); !shape.empty())
        throw ConfigurationError(std::move(shape));
    ReadRows(sheet);
    RebuildIndex();
}

void ConfigurationBase<>::ReadRows(const engine::SheetRows& sheet)
{
    (void)sheet;
    throw std::logic_error(engine::Concat("The configuration '", Path(), "' keeps no rows to replace"));
}

const std::locale& ConfigurationBase<>::serializationCulture()
{
    // The facets are owned by the locale, which releases them with its last copy.
    static const std::locale culture(std::locale(std::locale(), new DotNumbers), new DotMoney);
    return culture;
}

ConfigurationColumns ConfigurationBase<>::ColumnsOf(const engine::SheetRows& sheet, std::size_t rowIndex)
{
    const std::vector<std::string>& names = sheet.front();
    const std::vector<std::string>& cells = sheet.at(rowIndex);
    ConfigurationColumns columns;
    for (std::size_t cell = 0; cell < names.size() && cell < cells.size(); ++cell)
        columns.emplace(names[cell], cells[cell]);
    return columns;
}

std::string ConfigurationBase<>::RowFailure(std::size_t rowIndex, std::string_view what)
{
    return engine::Concat("sheet row ", rowIndex, ": ", what);
}

void ReadColumn(const ConfigurationColumns& columns, std::string_view name, std::string& field)
{
    if (const auto cell = columns.find(name); cell != columns.end())
        field = cell->second;
}

void ReadColumn(const ConfigurationColumns& columns, std::string_view name, std::int32_t& field)
{
    ReadConverted<std::int32_t>(columns, name, field, engine::ParseCellInt32, "a 32-bit integer");
}

void ReadColumn(const ConfigurationColumns& columns, std::string_view name, std::int64_t& field)
{
    ReadConverted<std::int64_t>(columns, name, field, engine::ParseCellInt64, "a 64-bit integer");
}

void ReadColumn(const ConfigurationColumns& columns, std::string_view name, float& field)
{
    ReadConverted<float>(columns, name, field, engine::ParseCellFloat, "a number with '.' as its decimal separator");
}

void ReadColumn(const ConfigurationColumns& columns, std::string_view name, bool& field)
{
    ReadConverted<bool>(columns, name, field, engine::ParseCellBool, "True or False");
}

} // namespace zentu
