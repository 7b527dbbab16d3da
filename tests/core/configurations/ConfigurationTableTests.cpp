/*
 * Exercises the path from sheet text to typed rows. Row 0 names the columns, row 1 is skipped, and
 * later rows pass through a row type's Deserialize. The sheet cases start from a table that
 * already holds the shipped rows, so a refusal can be told apart from a partial replacement.
 * Further tests read numbers under a comma locale, load CSV files through engine::Resources, hold
 * the game's shape rule against the server's, and look up converters by type name. Many expected
 * messages are compared whole, so rewording an error means editing the case tables too.
 */
#include "core/configurations/ConfigurationBase.h"
#include "core/configurations/ConfigurationsCommon.h"
#include "tests/core/configurations/ConfigurationTestSupport.h"
#include "server/Sheet.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <locale>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using tests::TestColumns;
using tests::TestRow;
using tests::TestTable;
using tests::TestTypes;

// A table as resources would hand it out: the shipped rows read, its index built once.
std::shared_ptr<TestTable> ShippedTable()
{
    auto table = std::make_shared<TestTable>();
    // Goes through the ordinary replacement, so the rebuild count is already 1 on return. Tests
    // compare against that starting count instead of zero.
    table->ReplaceRows(tests::ShippedTestSheet());
    return table;
}

// Gives names in the form IndexedNames() does, whose map keeps each key once and in order: rows
// named b, a, b give a, b.
std::vector<std::string> NamesOf(const std::vector<TestRow>& rows)
{
    std::vector<std::string> names;
    for (const TestRow& row : rows)
        names.push_back(row.name);
    std::sort(names.begin(), names.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// One sheet and its outcome. When rows is set the failure text is not looked at, so a case fills
// in one or the other.
struct SheetCase
{
    // Becomes part of the GoogleTest case name, so it must be unique within the suite and made of
    // letters, digits and underscores.
    const char* name;
    engine::SheetRows sheet;
    // An engaged but empty vector differs from nullopt: the first is a sheet that was taken and
    // left no rows, the second a refusal.
    std::optional<std::vector<TestRow>> rows; // what the table holds afterwards; none when the sheet is refused
    const char* failure = ""; // the refusal's whole message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SheetCase. Without it a failing case is printed as raw bytes.
void PrintTo(const SheetCase& sheetCase, std::ostream* out)
{
    *out << sheetCase.name;
}

class RowContractTest : public ::testing::TestWithParam<SheetCase>
{
};

TEST_P(RowContractTest, ASheetReplacesEveryRowOrNone)
{
    const SheetCase& sheetCase = GetParam();
    const std::shared_ptr<TestTable> table = ShippedTable();
    // Taken after the shipped rows went in, so the checks below measure only what this case's
    // sheet caused.
    const int rebuilds = table->RebuildCount();

    if (sheetCase.rows)
    {
        // Fatal on a throw, because comparing rows after an unexpected refusal would only add
        // misleading failures.
        ASSERT_NO_THROW(table->ReplaceRows(sheetCase.sheet));
        EXPECT_EQ(table->rows, *sheetCase.rows);
        EXPECT_EQ(table->RebuildCount(), rebuilds + 1) << "the index is rebuilt once after the rows were replaced";
        EXPECT_EQ(table->IndexedNames(), NamesOf(*sheetCase.rows)) << "the index follows the new rows";
        return;
    }
    try
    {
        table->ReplaceRows(sheetCase.sheet);
        // Not fatal, so the checks after the catch still run and show what the table was left
        // holding.
        ADD_FAILURE() << "the sheet was taken";
    }
    catch (const zentu::ConfigurationError& failure)
    {
        EXPECT_EQ(std::string(failure.what()), sheetCase.failure);
    }
    EXPECT_EQ(table->rows, tests::ShippedTestRows()) << "a refused sheet leaves every row as it was";
    EXPECT_EQ(table->RebuildCount(), rebuilds) << "a refused sheet does not touch the index";
    // Looks at the index itself as well as its counter, since an index could be altered without a
    // counted rebuild.
    EXPECT_EQ(table->IndexedNames(), (std::vector<std::string>{"alpha", "beta"}));
}

// Rows are counted from 0, so the first data row is reported as row 2. In the case with a bad
// later row, gamma converts, delta fails at row 3 on 'many', and the table must still hold alpha
// and beta. The range case uses 2147483648, one more than the largest 32-bit integer. A line break
// inside a cell value must appear in the message as the four characters \x0A, which keeps the
// message on one line.
INSTANTIATE_TEST_SUITE_P(
    Sheets, RowContractTest,
    ::testing::Values(
        SheetCase{"ColumnsInAnyOrder",
                  {{"count", "big", "ratio", "flag", "name"},
                   TestTypes,
                   {"1", "2", "0.5", "True", "alpha"},
                   {"2", "3", "1.5", "False", ""}},
                  std::vector<TestRow>{{"alpha", 1, 2, 0.5f, true}, {"", 2, 3, 1.5f, false}}},
        SheetCase{"ColumnAbsentFromRowZeroKeepsItsDefault",
                  {{"name", "count"}, {"string", "int"}, {"solo", "4"}},
                  std::vector<TestRow>{{"solo", 4, 0, 0.0f, false}}},
        SheetCase{"ColumnNoRowReadsIsIgnored",
                  {{"name", "comment", "count", "big", "ratio", "flag"},
                   {},
                   {"alpha", "tuned, twice", "1", "2", "0.5", "true"}},
                  std::vector<TestRow>{{"alpha", 1, 2, 0.5f, true}}},
        SheetCase{"RowOneIsNeverRead",
                  {TestColumns,
                   {"x", "not a number", "y", "z", "w", "longer than row 0"},
                   {"alpha", "1", "2", "0.5", "true"}},
                  std::vector<TestRow>{{"alpha", 1, 2, 0.5f, true}}},
        SheetCase{"OnlyRowsZeroAndOneEmptyTheTable", {TestColumns, TestTypes}, std::vector<TestRow>{}},
        SheetCase{
            "YesAndNoInAnyLetterCase",
            {TestColumns,
             TestTypes,
             {"a", "0", "0", "0", "true"},
             {"b", "0", "0", "0", "TRUE"},
             {"c", "0", "0", "0", "True"},
             {"d", "0", "0", "0", " fAlSe\t"}},
            std::vector<TestRow>{
                {"a", 0, 0, 0.0f, true}, {"b", 0, 0, 0.0f, true}, {"c", 0, 0, 0.0f, true}, {"d", 0, 0, 0.0f, false}}},
        SheetCase{"NumbersWithSignsBlanksAndExponents",
                  {TestColumns,
                   TestTypes,
                   {" text stays as it is ", " +7 ", "-9223372036854775808", "1e3", "True"},
                   {"b", "-2147483648", "9223372036854775807", "-0.25", "False"}},
                  std::vector<TestRow>{{" text stays as it is ", 7, INT64_MIN, 1000.0f, true},
                                       {"b", INT32_MIN, INT64_MAX, -0.25f, false}}},
        SheetCase{"EmptyNumberCellFails",
                  {{"name", "count", "big"}, {}, {"alpha", "1", ""}},
                  std::nullopt,
                  "sheet row 2: column 'big': '' is not a 64-bit integer"},
        SheetCase{"RowShorterThanRowZeroFails",
                  {{"name", "count", "big"}, {}, {"alpha", "1"}},
                  std::nullopt,
                  "sheet row 2: it has 2 cells, but row 0 names 3 columns: no cell for the column \"big\""},
        SheetCase{"RowLongerThanRowZeroFails",
                  {{"name", "count"}, {}, {"alpha", "1", "surplus"}},
                  std::nullopt,
                  "sheet row 2: it has 3 cells, but row 0 names 2 columns: cell 2 is under no column"},
        SheetCase{"AColumnNamedTwiceFails",
                  {{"name", "count", "name"}, {}, {"first", "2", "second"}},
                  std::nullopt,
                  "sheet row 0: the column \"name\" is named twice"},
        SheetCase{"OneIsNotYes",
                  {TestColumns, TestTypes, {"alpha", "1", "2", "0.5", "1"}},
                  std::nullopt,
                  "sheet row 2: column 'flag': '1' is not True or False"},
        SheetCase{"DecimalCommaIsNoNumber",
                  {TestColumns, TestTypes, {"alpha", "1", "2", "1,5", "True"}},
                  std::nullopt,
                  "sheet row 2: column 'ratio': '1,5' is not a number with '.' as its decimal separator"},
        SheetCase{"IntegerOutOfRangeFails",
                  {TestColumns, TestTypes, {"alpha", "2147483648", "2", "0.5", "True"}},
                  std::nullopt,
                  "sheet row 2: column 'count': '2147483648' is not a 32-bit integer"},
        SheetCase{"ACellCannotForgeALogLine",
                  {TestColumns, TestTypes, {"alpha", "1\n[Error] forged", "2", "0.5", "True"}},
                  std::nullopt,
                  "sheet row 2: column 'count': '1\\x0A[Error] forged' is not a 32-bit integer"},
        SheetCase{"BadLaterRowKeepsTheGoodEarlierOnesOut",
                  {TestColumns, TestTypes, {"gamma", "5", "6", "0.5", "True"}, {"delta", "many", "6", "0.5", "True"}},
                  std::nullopt,
                  "sheet row 3: column 'count': 'many' is not a 32-bit integer"},
        SheetCase{"SheetWithoutRowZeroFails", {}, std::nullopt, "the sheet has no row 0 naming its columns"}),
    [](const ::testing::TestParamInfo<SheetCase>& testCase) { return std::string(testCase.param.name); });

// A row written without member initialisers: what a column absent from row 0 leaves must still be zero, false or
// the empty text, whatever the memory the row was made in held before.
struct BareRow
{
    std::string name;
    // Must stay without an initialiser, like the fields below it. Adding one would make the test
    // pass however the table creates its rows.
    std::int32_t count;
    std::int64_t big;
    float ratio;
    bool flag;

    // When row 0 names only "name", the other four calls find no column, and those fields keep
    // whatever the row was created with.
    void Deserialize(const zentu::ConfigurationColumns& columns)
    {
        zentu::ReadColumn(columns, "name", name);
        zentu::ReadColumn(columns, "count", count);
        zentu::ReadColumn(columns, "big", big);
        zentu::ReadColumn(columns, "ratio", ratio);
        zentu::ReadColumn(columns, "flag", flag);
    }
};

// Adds nothing to the base, so the test sees the base's own way of creating rows.
class BareTable final : public zentu::ConfigurationBase<BareRow>
{
    ENGINE_TYPE(BareTable)
};

// Leaves a pattern in the stack the next call's frames are made in.
[[gnu::noinline]] void DirtyTheStack()
{
    // Volatile keeps the compiler from dropping writes that nothing reads. The function is not
    // inlined, so the array lives in a frame that is released on return and can be reused by the
    // next call.
    volatile unsigned char junk[32768];
    // Four of these bytes read as a std::int32_t give -1515870811, so a field left unset over the
    // pattern does not pass for zero by luck.
    for (volatile unsigned char& byte : junk)
        byte = 0xA5;
}

TEST(RowDefaultsTest, AColumnAbsentFromRowZeroLeavesAFieldWithoutInitialiserAtZero)
{
    BareTable table;
    // Runs directly before ReplaceRows and after the table's construction, since other calls in
    // between could overwrite the pattern.
    DirtyTheStack();
    table.ReplaceRows({{"name"}, {"string"}, {"alpha"}, {"beta"}});

    ASSERT_EQ(table.rows.size(), 2u);
    for (const BareRow& row : table.rows)
    {
        // Adds the row's name to a failure, as the checks below are the same for both rows.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.count, 0);
        EXPECT_EQ(row.big, 0);
        EXPECT_EQ(row.ratio, 0.0f);
        EXPECT_FALSE(row.flag);
    }
}

// Numbers written the way a German-speaking device writes them, for as long as it lives.
class CommaDecimalLocale final
{
public:
    // std::locale::global installs the new locale and returns the one it replaced, which is kept
    // for the destructor. The locale owns the facet by reference count, so the bare new needs no
    // delete. Streams pick up the global locale when they are constructed; those that already
    // exist keep theirs.
    CommaDecimalLocale()
        : m_Previous(std::locale::global(std::locale(std::locale::classic(), new CommaNumbers)))
    {
    }
    // Puts the earlier locale back even when an assertion leaves the test early, so later tests in
    // the process are not affected.
    ~CommaDecimalLocale() { std::locale::global(m_Previous); }
    // A copy would restore the locale a second time, possibly while the original is still meant to
    // be in force.
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

private:
    class CommaNumbers final : public std::numpunct<char>
    {
    protected:
        [[nodiscard]] char do_decimal_point() const override { return ','; }
        [[nodiscard]] char do_thousands_sep() const override { return '.'; }
        // One character whose value is 3, not the digit '3': groups of three digits. Together with
        // the two separators above, 1234.5 is written as 1.234,5.
        [[nodiscard]] std::string do_grouping() const override { return "\3"; }
    };

    std::locale m_Previous;
};

TEST(ConfigurationCultureTest, CellsReadTheDecimalPointWhateverTheDevicesLanguage)
{
    // Must come before the tables are filled, so that every cell in this test is read under the
    // comma locale.
    const CommaDecimalLocale german;
    std::ostringstream device;
    device.imbue(std::locale());
    device << 1234.5;
    // Proves that the locale took hold. Without this the checks below could pass on plain '.'
    // formatting and show nothing.
    ASSERT_EQ(device.str(), "1.234,5") << "the device writes decimals with a comma in this test";

    const std::shared_ptr<TestTable> table = ShippedTable();
    table->ReplaceRows({TestColumns, TestTypes, {"alpha", "1", "2", "1.5", "True"}});
    ASSERT_EQ(table->rows.size(), 1u);
    EXPECT_EQ(table->rows[0].ratio, 1.5f);
    EXPECT_THROW(table->ReplaceRows({TestColumns, TestTypes, {"alpha", "1", "2", "1,5", "True"}}),
                 zentu::ConfigurationError);
    // The refused sheet before this must leave the earlier row in place, so the value is still the
    // one read from "1.5".
    EXPECT_EQ(table->rows[0].ratio, 1.5f);

    std::ostringstream culture;
    // The stream was constructed under the comma locale and would write 1.234,5. Only the imbued
    // culture can turn that into 1234.5.
    culture.imbue(zentu::ConfigurationBase<>::serializationCulture());
    culture << 1234.5;
    EXPECT_EQ(culture.str(), "1234.5") << "the tables' culture has '.' and no group separator";
}

class TableAssetTest : public ::testing::Test
{
protected:
    // Declared before the content, so it is constructed first and destroyed last, and is in place
    // while the content is set up.
    tests::CapturedLog m_Log;
    tests::ConfigurationContent m_Content;
};

TEST_F(TableAssetTest, ARegisteredCsvLoadsAsItsTableThroughTheSameRowCode)
{
    engine::Resources& resources = m_Content.Resources();

    const auto table = resources.Load<TestTable>("Configurations/TestTable");
    const auto other = resources.Load<TestTable>("Configurations/OtherTable");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(table->rows, tests::ShippedTestRows());
    EXPECT_EQ(other->rows, tests::ShippedOtherRows()) << "two ids of one table type are two tables";
    EXPECT_EQ(table->RebuildCount(), 1) << "the index is built when the table loads";
    // Fatal on null, because the next line dereferences the result.
    ASSERT_NE(table->FindRow("beta"), nullptr);
    // 20000000000 does not fit in 32 bits, so a value narrowed on its way from the CSV would show
    // here.
    EXPECT_EQ(table->FindRow("beta")->big, 20000000000);
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(TableAssetTest, ACsvTheTableRefusesFailsToLoadNamingTheRowAndColumn)
{
    // Has to precede Resources(), after which writing content throws. The bad cell is in the
    // second data row, which the message counts as row 3.
    m_Content.WriteTable(
        "TestTable",
        {TestColumns, TestTypes, {"alpha", "1", "2", "0.5", "True"}, {"beta", "lots", "2", "0.5", "True"}});
    engine::Resources& resources = m_Content.Resources();

    // The refusal does not reach the caller as an exception: Load gives null and the reason goes
    // to the log.
    EXPECT_EQ(resources.Load<TestTable>("Configurations/TestTable"), nullptr);

    const std::vector<std::string> errors = m_Log.Messages(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The message is searched for its parts, the asset, the file and the row error, so the words
    // joining them may change.
    EXPECT_NE(errors[0].find("Asset 'Configurations/TestTable' cannot be loaded as TestTable"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find("TestTable.csv"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("sheet row 3: column 'count': 'lots' is not a 32-bit integer"), std::string::npos)
        << errors[0];
}

// One rule for the shape of a sheet, the game's and the local server's: the same text is refused by both, with the
// same words, or taken by both.
struct ShapeCase
{
    const char* name;
    const char* csv;
    const char* refusal; // empty: both take it
};

void PrintTo(const ShapeCase& shapeCase, std::ostream* out)
{
    *out << shapeCase.name;
}

class SheetShapeTest : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(SheetShapeTest, TheGameAndTheServerTakeOrRefuseASheetAlike)
{
    const ShapeCase& shapeCase = GetParam();
    tests::CapturedLog log;
    const engine::SheetReadResult read = engine::ParseCsvSheet(shapeCase.csv, "TestTable.csv");
    // The CSV reader itself must accept every case. A wrong shape is refused only later, by
    // ReplaceRows, so text that is not valid CSV does not belong in this suite.
    ASSERT_TRUE(read.rows) << read.error;
    TestTable table;
    // Stays empty when the table takes the sheet, which then equals the empty refusal of such a
    // case.
    std::string gameRefusal;
    try
    {
        table.ReplaceRows(*read.rows);
    }
    catch (const zentu::ConfigurationError& failure)
    {
        gameRefusal = failure.what();
    }
    std::string serverRefusal;
    // The server reports through its return value and the string passed in, where the game throws.
    const bool serverTook = zentu::server::Sheet::Parse(shapeCase.csv, "TestTable.csv", serverRefusal).has_value();

    EXPECT_EQ(gameRefusal, shapeCase.refusal);
    // A first character of '\0' means an empty refusal, so the server must have taken the sheet.
    EXPECT_EQ(serverTook, *shapeCase.refusal == '\0');
    // The server puts the file name in front, as in "TestTable.csv: sheet row 0: ...", while the
    // game's text starts at the row.
    EXPECT_EQ(serverRefusal, serverTook ? "" : "TestTable.csv: " + std::string(shapeCase.refusal));
}

// The first argument is empty, so the test names carry no instantiation prefix. In the short-row
// case alpha is row 2 and beta row 3; beta has 2 cells under 3 names, so "big" is the first column
// without one. A line break in a column name is expected as \n, unlike the \x0A used for cell
// values.
INSTANTIATE_TEST_SUITE_P(
    , SheetShapeTest,
    ::testing::Values(
        ShapeCase{"AColumnNamedTwice", "name,count,name\nstring,int,string\nfirst,2,second\n",
                  "sheet row 0: the column \"name\" is named twice"},
        ShapeCase{"ARowACellShort", "name,count,big\nstring,int,long\nalpha,1,2\nbeta,3\n",
                  "sheet row 3: it has 2 cells, but row 0 names 3 columns: no cell for the column \"big\""},
        ShapeCase{"ARowACellLong", "name,count\nstring,int\nalpha,1,surplus\n",
                  "sheet row 2: it has 3 cells, but row 0 names 2 columns: cell 2 is under no column"},
        ShapeCase{"AColumnNameThatWouldForgeALogLine", "name,\"a\nb\",\"a\nb\"\nstring,int,int\nx,1,2\n",
                  "sheet row 0: the column \"a\\nb\" is named twice"},
        ShapeCase{"NoRows", "\n\n", "the sheet has no row 0 naming its columns"},
        ShapeCase{"RowOneIsNeverReadSoAnyLengthWill", "name,count\nstring\nalpha,1\n", ""},
        ShapeCase{"OnlyRowZero", "name,count\n", ""}),
    [](const ::testing::TestParamInfo<ShapeCase>& testCase) { return std::string(testCase.param.name); });

struct StrategyCase
{
    const char* typeName;
    zentu::ConfigurationValueKind kind;
    const char* canonicalName;
    const char* control;
    const char* goodCell;
    // Written with its exact type, such as std::int32_t{-12} or std::int64_t{-1}, to agree with
    // the kind beside it.
    zentu::ConfigurationValue goodValue;
    const char* badCell; // nullptr: every text converts
};

TEST(ConfigurationsCommonTest, KnowsEveryColumnTypeByEitherNameInAnyLetterCase)
{
    using Kind = zentu::ConfigurationValueKind;
    // The bad cells mark where each type stops: 7.0 is no integer although its value is whole, 1e3
    // is no long although a float column takes it, and nan is no float. Text keeps its blanks and
    // commas.
    const std::vector<StrategyCase> cases = {
        {"bool", Kind::Boolean, "bool", "Toggle", " TRUE ", true, "1"},
        {"BOOLEAN", Kind::Boolean, "bool", "Toggle", "false", false, "yes"},
        {"Int", Kind::Int32, "int", "IntField", "-12", std::int32_t{-12}, "2147483648"},
        {"int32", Kind::Int32, "int", "IntField", "+7", std::int32_t{7}, "7.0"},
        {"LONG", Kind::Int64, "long", "LongField", "9000000000", std::int64_t{9000000000}, ""},
        {"int64", Kind::Int64, "long", "LongField", "-1", std::int64_t{-1}, "1e3"},
        {"float", Kind::Single, "float", "FloatField", "1.5", 1.5f, "1,5"},
        {"Single", Kind::Single, "float", "FloatField", "-2e-1", -0.2f, "nan"},
        {"STRING", Kind::String, "string", "TextField", " as is, ", std::string(" as is, "), nullptr},
    };
    for (const StrategyCase& strategyCase : cases)
    {
        SCOPED_TRACE(strategyCase.typeName);
        const zentu::TypeStrategy* strategy = zentu::ConfigurationsCommon::GetStrategy(strategyCase.typeName, false);
        ASSERT_NE(strategy, nullptr);
        EXPECT_EQ(strategy->kind, strategyCase.kind);
        EXPECT_EQ(strategy->typeName, strategyCase.canonicalName);
        EXPECT_EQ(strategy->control, strategyCase.control);
        ASSERT_NE(strategy->convert, nullptr);
        EXPECT_EQ(strategy->convert(strategyCase.goodCell), strategyCase.goodValue);
        if (strategyCase.badCell != nullptr)
        {
            // A cell that does not convert gives nullopt instead of throwing; here no row or
            // column is known to name in an error.
            EXPECT_EQ(strategy->convert(strategyCase.badCell), std::nullopt) << "'" << strategyCase.badCell << "'";
        }
    }
}

TEST(ConfigurationsCommonTest, AnUnknownTypeIsNoneWhenAllowedAndElseLoggedAndRaised)
{
    tests::CapturedLog log;

    EXPECT_EQ(zentu::ConfigurationsCommon::GetStrategy("double", true), nullptr);
    // Checked before the next call, which does write to the log.
    EXPECT_TRUE(log.Entries().empty()) << "an allowed miss is quiet";

    EXPECT_THROW((void)zentu::ConfigurationsCommon::GetStrategy("double", false), std::invalid_argument);
    // Compares the complete list, so it has to stand before the lookup of the empty name, which
    // could add an entry of its own.
    EXPECT_EQ(log.Messages(engine::LogLevel::Error), (std::vector<std::string>{"No definition for double"}));
    EXPECT_THROW((void)zentu::ConfigurationsCommon::GetStrategy("", false), std::invalid_argument);
}

} // namespace
