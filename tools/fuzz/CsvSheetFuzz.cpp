// Feeds arbitrary bytes to the CSV sheet reader as a configuration table file, then to everything that reads a
// sheet after it: the one rule for a sheet's shape, the local server's table reader with its typed cell reads, the
// game's table rows, and the sheet's JSON form, which the cache and the server's replies carry. The game and the
// server must take or refuse the same sheets, and a sheet of text must come back from its JSON form cell for cell;
// anything else, a crash or a sanitizer report is a finding. Seed it with tests/server/fixtures/Configurations.

#include "core/configurations/ConfigurationBase.h"
#include "server/Sheet.h"

#include "engine/base/Text.h"
#include "engine/serial/Sheets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// A row with a column of every kind, under names the fixture tables use.
struct FuzzRow
{
    std::string id;
    std::int32_t amount = 0;
    std::int64_t levelXP = 0;
    float powerMultiplier = 0.0f;
    bool unlocked = false;

    void Deserialize(const zentu::ConfigurationColumns& columns)
    {
        zentu::ReadColumn(columns, "id", id);
        zentu::ReadColumn(columns, "amount", amount);
        zentu::ReadColumn(columns, "levelXP", levelXP);
        zentu::ReadColumn(columns, "powerMultiplier", powerMultiplier);
        zentu::ReadColumn(columns, "unlocked", unlocked);
    }
};

class FuzzTable final : public zentu::ConfigurationBase<FuzzRow>
{
    ENGINE_TYPE(FuzzTable)
};

bool AllUtf8(const engine::SheetRows& rows)
{
    for (const auto& row : rows)
    {
        for (const std::string& cell : row)
        {
            if (!engine::IsValidUtf8(cell))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::SheetReadResult read = engine::ParseCsvSheet(text, "Fuzz.csv");
    std::string serverError;
    const std::optional<zentu::server::Sheet> sheet = zentu::server::Sheet::Parse(text, "Fuzz.csv", serverError);
    if (!read.rows)
    {
        if (sheet)
            std::abort(); // the server took a text the shared reader refused
        return 0;
    }
    const bool shapely = engine::CheckSheetShape(*read.rows).empty();

    FuzzTable table;
    bool gameTook = true;
    try
    {
        table.ReplaceRows(*read.rows);
    }
    catch (const zentu::ConfigurationError&)
    {
        gameTook = false;
    }
    if (sheet.has_value() != shapely || (gameTook && !shapely))
        std::abort(); // the game and the server read this sheet by different rules

    if (sheet)
    {
        // The typed reads look a column up by name, so a few rows and columns show them all; every cell of a
        // sheet a thousand columns wide would only slow the fuzzer down.
        constexpr int ReadRows = 8;
        constexpr std::size_t ReadColumns = 8;
        const std::vector<std::string>& names = sheet->Rows().front();
        std::string error;
        for (int row = 0; row < sheet->DataRowCount() && row < ReadRows; ++row)
        {
            for (std::size_t i = 0; i < names.size() && i < ReadColumns; ++i)
            {
                const std::string& column = names[i];
                static_cast<void>(sheet->Text(row, column));
                static_cast<void>(sheet->Int(row, column, error));
                static_cast<void>(sheet->Int64(row, column, error));
                static_cast<void>(sheet->Float(row, column, error));
                static_cast<void>(sheet->Bool(row, column, error));
            }
        }
    }

    const std::string json = engine::WriteSheetJson(*read.rows);
    const std::optional<engine::SheetRows> back = engine::ReadSheetJson(json, "Fuzz.csv as JSON");
    if (!back || (AllUtf8(*read.rows) && *back != *read.rows))
        std::abort(); // the cache or a reply would not give back the sheet it was given
    return 0;
}
