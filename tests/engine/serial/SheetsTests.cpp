/*
 * Checks the way from sheet text to typed values: CSV text into rows of cells, rows to and from
 * their JSON form, and single cells into numbers and booleans. Rows hold plain text whatever their
 * type row says, and the ParseCell functions convert one cell at a time. Failure shows as an empty
 * optional; the CSV parser returns its reason beside it, while the JSON readers log theirs.
 */
#include "engine/serial/Sheets.h"

#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace
{

using engine::SheetRows;

TEST(CsvSheet, ReadsColumnsTypeRowAndDataRowsWithQuotedCells)
{
    // The text starts with a UTF-8 byte order mark, which would otherwise become part of the first
    // column name. Line ends are mixed, a doubled quote stands for one quote, and a quoted cell
    // may contain commas and line breaks.
    const auto result = engine::ParseCsvSheet("\xEF\xBB\xBF"
                                              "id,title,cost\r\n"
                                              "string,string,int\r\n"
                                              "\r\n"
                                              "h1,\"Rifle, heavy\",5\n"
                                              "h2,\"says \"\"hi\"\"\nand more\",\n"
                                              "h3",
                                              "Configurations/Heroes.csv");

    ASSERT_TRUE(result.rows.has_value()) << result.error;
    // The h2 line ends in a comma and so has an empty third cell, while h3 has no comma and stays
    // a single cell.
    const SheetRows expected{{"id", "title", "cost"},
                             {"string", "string", "int"},
                             {"h1", "Rifle, heavy", "5"},
                             {"h2", "says \"hi\"\nand more", ""},
                             {"h3"}};
    EXPECT_EQ(*result.rows, expected) << "blank lines are left out and short rows stay short";
}

TEST(CsvSheet, RefusesAQuotedCellThatNeverEndsNamingTheLine)
{
    // The open quote swallows the rest of the text, so the error names the line where the cell
    // began, counted from 1, and not the end of the text.
    const auto result = engine::ParseCsvSheet("id,title\nstring,string\nh1,\"open\nh2,x\n", "Heroes.csv");

    EXPECT_FALSE(result.rows.has_value());
    EXPECT_EQ(result.error, "Heroes.csv: the quoted cell that starts in line 3 never ends");
}

TEST(CsvSheet, EmptyTextGivesASheetWithoutRows)
{
    const auto result = engine::ParseCsvSheet("\n\n", "Empty.csv");

    ASSERT_TRUE(result.rows.has_value());
    EXPECT_TRUE(result.rows->empty()) << "whether a sheet without row 0 is acceptable is the reader's call";
}

TEST(SheetJson, RoundTripsTheCellsExactly)
{
    // Empty cells and a row without cells must survive here, although the CSV parser leaves blank
    // lines out.
    const SheetRows sheet{{"id", "name"}, {"", ""}, {"h1", "Ünïcode \"quoted\""}, {}};

    const std::string text = engine::WriteSheetJson(sheet);
    const auto read = engine::ReadSheetJson(text, "cache");

    // Letters outside ASCII are written as they are, and only the quotes are escaped.
    EXPECT_EQ(text, R"([["id","name"],["",""],["h1","Ünïcode \"quoted\""],[]])");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, sheet);
}

TEST(SheetJson, RefusesAnythingButRowsOfTextsWhole)
{
    for (const std::string_view text : {R"({"rows": []})", R"([["a"], "b"])", R"([["a", 5, "c"]])", "[[\"a\"", ""})
    {
        SCOPED_TRACE(text);
        // A new log for each text, so an error from an earlier round cannot satisfy the check.
        tests::CapturedLog log;

        EXPECT_FALSE(engine::ReadSheetJson(text, "Configurations/abc.cfg").has_value())
            << "a dropped cell would shift the rest of its row under the wrong columns";
        EXPECT_TRUE(log.ContainsError("Configurations/abc.cfg: "));
    }
}

TEST(SheetJson, ASheetInsideAReplyIsCheckedTheSameWay)
{
    // The 3 is a JSON number and is refused although its column is of type int, since cells must
    // be texts. Rows and cells count from 0, which makes it row 2, cell 0.
    const engine::Json reply = engine::Json::parse(R"({"sheetId": "Energy", "data": [["id"], ["int"], [3]]})");
    tests::CapturedLog log;

    EXPECT_FALSE(engine::SheetFromJson(reply["data"], "sheet Energy").has_value());
    EXPECT_TRUE(log.ContainsError("sheet Energy: row 2, cell 0: "));
}

// One cell goes through all four converters, and an empty optional means that converter must
// refuse it.
struct CellCase
{
    const char* name;
    std::string_view cell;
    std::optional<std::int64_t> int64;
    std::optional<std::int32_t> int32;
    std::optional<float> number;
    std::optional<bool> yesNo;
};

void PrintTo(const CellCase& cellCase, std::ostream* out)
{
    *out << cellCase.name;
}

class SheetCell : public ::testing::TestWithParam<CellCase>
{
};

TEST_P(SheetCell, ConvertsWithADotAndWithoutGroupSeparators)
{
    const CellCase& cellCase = GetParam();

    EXPECT_EQ(engine::ParseCellInt64(cellCase.cell), cellCase.int64);
    EXPECT_EQ(engine::ParseCellInt32(cellCase.cell), cellCase.int32);
    // Exact comparison works because the expected numbers, such as 1.5 and 2500, have exact float
    // values.
    EXPECT_EQ(engine::ParseCellFloat(cellCase.cell), cellCase.number);
    EXPECT_EQ(engine::ParseCellBool(cellCase.cell), cellCase.yesNo);
}

// Widened before the addition, since 2147483647 + 1 would overflow in 32 bits.
constexpr std::int64_t BeyondInt32 = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;

// Whole-number converters refuse 1.5 and do not cut it to 1, and 1e39 lies above the largest
// float, about 3.4e38. Accepting a leading plus must not let a second sign through, as in +-3.
INSTANTIATE_TEST_SUITE_P(
    Cells, SheetCell,
    ::testing::Values(CellCase{"Whole", "42", 42, 42, 42.0f, std::nullopt},
                      CellCase{"SignsAndBlanks", " \t-7 ", -7, -7, -7.0f, std::nullopt},
                      CellCase{"LeadingPlus", "+3", 3, 3, 3.0f, std::nullopt},
                      CellCase{"PlusThenMinus", "+-3", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                      CellCase{"Empty", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                      CellCase{"DecimalPoint", "1.5", std::nullopt, std::nullopt, 1.5f, std::nullopt},
                      CellCase{"DecimalComma", "1,5", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                      CellCase{"Exponent", "2.5e3", std::nullopt, std::nullopt, 2500.0f, std::nullopt},
                      CellCase{"BeyondFloat", "1e39", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                      CellCase{"NotANumber", "nan", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                      CellCase{"BeyondInt32", "2147483648", BeyondInt32, std::nullopt, 2147483648.0f, std::nullopt},
                      CellCase{"TrueAnyCase", " tRUE ", std::nullopt, std::nullopt, std::nullopt, true},
                      CellCase{"False", "False", std::nullopt, std::nullopt, std::nullopt, false},
                      CellCase{"OneIsNoYes", "1", 1, 1, 1.0f, std::nullopt}),
    [](const ::testing::TestParamInfo<CellCase>& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
