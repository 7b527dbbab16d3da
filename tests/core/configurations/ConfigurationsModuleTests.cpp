/*
 * Puts the configurations module into a running test game and checks which table an id gives, how
 * a sheet replaces its rows, what each request carries, and what happens when content is missing
 * or malformed. A fixture test prepares m_Content, calls Start to build the game over it, and then
 * goes through Module() and Table(). Tests that count or match the lines of one call clear the
 * captured log first, since starting can log too. Refused updates form a parameterised suite in
 * which a case carries its id, its sheet and the exact line expected. The last two tests use no
 * fixture and read the content of the source tree instead.
 */
#include "core/CoreComponents.h"
#include "core/CoreManager.h"
#include "core/ModuleManager.h"
#include "core/configurations/ConfigurationsData.h"
#include "core/configurations/ConfigurationsModule.h"
#include "core/server/ServerModule.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/core/GameServices.h"
#include "tests/core/configurations/ConfigurationTestSupport.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/TemplateLoader.h"
#include "engine/object/SceneManager.h"
#include "engine/scene/SceneFileLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using engine::LogLevel;
using tests::FieldNames;
using tests::FieldValue;
using tests::ReplacementRows;
using tests::ReplacementSheet;
using tests::TestColumns;
using tests::TestRow;
using tests::TestTable;
using tests::TestTypes;

// A started game over the tests' content; a test changes the content before Start.
class ConfigurationsModuleTest : public ::testing::Test
{
protected:
    // m_Game is null until this has run, so Module() and Table() must not be called earlier.
    // Creating the game here rather than in the fixture's constructor gives the test body its
    // chance to edit the content.
    void Start()
    {
        m_Game = std::make_unique<tests::ConfigurationGame>(m_Content);
        m_Game->Start();
    }

    zentu::ConfigurationsModule& Module() { return m_Game->Module(); }
    // Gives null for an unknown id or a table of another type, so callers assert on the result
    // before they dereference it.
    std::shared_ptr<TestTable> Table(std::string_view id) { return Module().GetConfig<TestTable>(id); }

    // Members are destroyed in reverse order: the game goes first, then the content it was built
    // over, and the log capture outlives both.
    tests::CapturedLog m_Log;
    tests::ConfigurationContent m_Content;
    std::unique_ptr<tests::ConfigurationGame> m_Game;
};

struct RefusedUpdate
{
    // Becomes the last part of the generated test's name, so it must be unique in the suite and
    // hold just letters, digits and underscores.
    const char* name;
    std::string id;
    engine::SheetRows sheet;
    LogLevel level;
    std::string message; // the one line the refusal logs
    // When set, the index file is removed before the start, so the update meets a module that has
    // no index.
    bool withoutIndex = false;
};

// GoogleTest finds this overload by argument type and prints the case's name in failures; without
// it the struct would be shown as raw bytes.
void PrintTo(const RefusedUpdate& refused, std::ostream* out)
{
    *out << refused.name;
}

class RefusedUpdateTest : public ConfigurationsModuleTest, public ::testing::WithParamInterface<RefusedUpdate>
{
};

TEST_P(RefusedUpdateTest, LogsItsOneLineAndLeavesEveryTableAsItWas)
{
    const RefusedUpdate& refused = GetParam();
    // The removal has to come before Start, because the module looks for its index while it
    // initialises.
    if (refused.withoutIndex)
        m_Content.RemoveFile("Configurations/ConfigurationsData.json");
    Start();
    const std::shared_ptr<TestTable> table = Table("TestTable");
    const std::shared_ptr<TestTable> other = Table("OtherTable");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(other, nullptr);
    // Loading may already have built the lookup, so the test compares with the count taken here
    // and not with zero.
    const int rebuilds = table->RebuildCount();
    const int otherRebuilds = other->RebuildCount();
    // In the case without an index the start has logged an error of its own; clearing it leaves
    // the update's single line to be counted.
    m_Log.Clear();

    ASSERT_NO_THROW(Module().UpdateConfiguration(refused.id, refused.sheet)) << "a refusal is logged, not raised";

    const std::vector<engine::LogEntry> entries = m_Log.Entries();
    // This must stop the test on a mismatch, since entries[0] is read next and would be out of
    // range in an empty list.
    ASSERT_EQ(entries.size(), 1u) << "the refusal's own line and nothing else";
    EXPECT_EQ(entries[0].level, refused.level);
    EXPECT_EQ(entries[0].message, refused.message);
    EXPECT_EQ(table->rows, tests::ShippedTestRows());
    EXPECT_EQ(other->rows, tests::ShippedOtherRows());
    EXPECT_EQ(table->RebuildCount(), rebuilds) << "the index was not rebuilt";
    EXPECT_EQ(other->RebuildCount(), otherRebuilds);
    // The count shows that no rebuild ran; the names show that the lookup still describes the
    // shipped rows alpha and beta.
    EXPECT_EQ(table->IndexedNames(), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(Table("TestTable"), table) << "the id still gives the table it gave";
}

// Seven cases begin with this text. Six end in "wasn't found." and are warnings; the rowless
// configuration does exist, so it ends differently and is an error.
const char* const NotFound = "Configurations Module - Update failed, configuration ";

// Row 0 of a sheet names the columns and row 1 their types, so data starts at row 2. In the case
// with the long row, omega is row 2 and fits, while psi is row 3 with six cells, numbered 0 to 5;
// cell 5, "extra", has no column. The good row before it must not reach the table either. In the
// control character case the line feed in the id is expected as the four characters \x0A, which
// keeps the refusal on one line.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedUpdateTest,
    ::testing::Values(
        RefusedUpdate{"NoIndex", "TestTable", ReplacementSheet(), LogLevel::Error,
                      "Configurations Module - missing ConfigurationsData!", true},
        RefusedUpdate{"UnknownId", "Missing", ReplacementSheet(), LogLevel::Warning,
                      std::string(NotFound) + "'Missing' wasn't found."},
        RefusedUpdate{"IdLeavingTheFolder", "../x", ReplacementSheet(), LogLevel::Warning,
                      std::string(NotFound) + "'../x' wasn't found."},
        RefusedUpdate{"IdIntoASubFolder", "Sub/TestTable", ReplacementSheet(), LogLevel::Warning,
                      std::string(NotFound) + "'Sub/TestTable' wasn't found."},
        RefusedUpdate{"IdWithControlCharacters", "TestTable\n[Error] forged", ReplacementSheet(), LogLevel::Warning,
                      std::string(NotFound) + "'TestTable\\x0A[Error] forged' wasn't found."},
        RefusedUpdate{"TheIndexIsNoTable", "ConfigurationsData", ReplacementSheet(), LogLevel::Warning,
                      std::string(NotFound) + "'ConfigurationsData' wasn't found."},
        RefusedUpdate{"ACsvNoTableClaims", "Notes", ReplacementSheet(), LogLevel::Warning,
                      std::string(NotFound) + "'Notes' wasn't found."},
        RefusedUpdate{"ARowlessConfiguration", "Rowless", ReplacementSheet(), LogLevel::Error,
                      std::string(NotFound) + "'Rowless' doesn't contain rows field!"},
        RefusedUpdate{
            "ARowLongerThanRowZero",
            "TestTable",
            {TestColumns, TestTypes, {"omega", "9", "9", "0.5", "true"}, {"psi", "1", "2", "0.5", "true", "extra"}},
            LogLevel::Error,
            "Configurations Module - Update failed, exception 'sheet row 3: it has 6 cells, but row 0 names "
            "5 columns: cell 5 is under no column' when populating rows of configuration TestTable!"},
        RefusedUpdate{"ABadCell",
                      "OtherTable",
                      {TestColumns, TestTypes, {"omega", "nine", "9", "0.5", "true"}},
                      LogLevel::Error,
                      "Configurations Module - Update failed, exception 'sheet row 2: column 'count': 'nine' is not a "
                      "32-bit integer' when populating rows of configuration OtherTable!"}),
    [](const ::testing::TestParamInfo<RefusedUpdate>& testCase) { return std::string(testCase.param.name); });

// An empty sheet is the one malformed input here that raises to the caller instead of being
// logged. The order of checks decides which happens: a known table raises ConfigurationError,
// while an unknown id or a rowless configuration is refused in the log before the sheet is looked
// at.
TEST_F(ConfigurationsModuleTest, ASheetWithoutRowZeroRaisesOnlyAfterTheIndexAndTheTableWereChecked)
{
    Start();
    const std::shared_ptr<TestTable> table = Table("TestTable");
    ASSERT_NE(table, nullptr);
    const int rebuilds = table->RebuildCount();

    EXPECT_THROW(Module().UpdateConfiguration("TestTable", {}), zentu::ConfigurationError);
    EXPECT_EQ(table->rows, tests::ShippedTestRows());
    EXPECT_EQ(table->RebuildCount(), rebuilds);

    // Without this the two searches below could be satisfied by lines from the start.
    m_Log.Clear();
    EXPECT_NO_THROW(Module().UpdateConfiguration("Missing", {}));
    EXPECT_TRUE(m_Log.ContainsWarning("configuration 'Missing' wasn't found.")) << "the unknown id is refused first";
    EXPECT_NO_THROW(Module().UpdateConfiguration("Rowless", {}));
    EXPECT_TRUE(m_Log.ContainsError("configuration 'Rowless' doesn't contain rows field!"));
}

// Replacement happens in place: the module changes the rows of the table object it already handed
// out, so holders need not ask again.
TEST_F(ConfigurationsModuleTest, AnIdGivesOneTableForTheRunWithEveryReplacementSeenByEveryHolder)
{
    Start();
    std::shared_ptr<TestTable> held = Table("TestTable");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(Table("TestTable"), held) << "every call for an id gives the same object";
    EXPECT_EQ(Module().FindTable("TestTable"), held);
    const int rebuilds = held->RebuildCount();

    Module().UpdateConfiguration("TestTable", ReplacementSheet());

    const std::vector<TestRow> replaced = ReplacementRows();
    EXPECT_EQ(held->rows, replaced) << "an earlier holder sees the replacement";
    // One update costs exactly one rebuild of the lookup, made after the new rows are in: omega is
    // then found and alpha is gone.
    EXPECT_EQ(held->RebuildCount(), rebuilds + 1);
    ASSERT_NE(held->FindRow("omega"), nullptr) << "the index was rebuilt over the new rows";
    EXPECT_EQ(held->FindRow("alpha"), nullptr);
    EXPECT_FALSE(m_Log.HasProblems());

    // A raw pointer keeps the identity for the later comparison without counting as a holder,
    // which a second shared_ptr would do.
    const TestTable* address = held.get();
    const std::shared_ptr<TestTable> other = Table("OtherTable");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other.get(), address) << "two ids of one type are two tables";
    EXPECT_EQ(other->rows, tests::ShippedOtherRows()) << "a replacement touches its own table only";

    // Nothing outside the module holds the table now; resources let go of what nobody else holds.
    held.reset();
    (void)m_Content.Resources().UnloadUnused();
    (void)m_Content.Resources().Unload("Configurations/TestTable");
    // A table read again from its file would hold the shipped rows, so the check on the rows
    // supports the one on the address.
    const std::shared_ptr<TestTable> later = Table("TestTable");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later.get(), address) << "the module keeps the table for the run";
    EXPECT_EQ(later->rows, replaced);
    EXPECT_EQ(Module().GetConfigurationsData()->LoadResource("TestTable"), later) << "the index asks the module";
}

// The module must adopt a table that the resources have already loaded. If it made a second one,
// whoever was bound early would keep the old rows after an update.
TEST_F(ConfigurationsModuleTest, ATableLoadedBeforeTheModuleIsTheOneItHandsOutAndReplaces)
{
    // As the module manager's configuration assets are: loaded with the scene, before any module starts.
    const std::shared_ptr<TestTable> bound = m_Content.Resources().Load<TestTable>("Configurations/TestTable");
    ASSERT_NE(bound, nullptr);
    Start();

    EXPECT_EQ(Table("TestTable"), bound);
    Module().UpdateConfiguration("TestTable", ReplacementSheet());
    EXPECT_EQ(bound->rows, ReplacementRows()) << "the earlier holder sees the replacement";
}

TEST_F(ConfigurationsModuleTest, GivesNoneForAnIdOfAnotherTypeOrWithoutATable)
{
    Start();
    m_Log.Clear();

    // The id is valid but the requested type is not, so the cast fails and the log names both
    // types. The table itself stays loaded, as the last line of this test confirms.
    EXPECT_EQ(Module().GetConfig<tests::LevelTable>("TestTable"), nullptr);
    EXPECT_TRUE(m_Log.ContainsError("configuration 'TestTable' is a TestTable, not a LevelTable"));
    EXPECT_EQ(Module().GetConfig<TestTable>("Rowless"), nullptr);
    EXPECT_EQ(Module().GetConfig<TestTable>("Missing"), nullptr);
    EXPECT_TRUE(m_Log.ContainsError("Configurations Module - configuration 'Missing' wasn't found"));
    EXPECT_EQ(Module().FindTable("Notes"), nullptr) << "a text file is no table";
    EXPECT_EQ(Module().FindTable("ConfigurationsData"), nullptr) << "the index is no table";

    // A positive case for the second table type: without it, a module that refused each LevelTable
    // request would pass the checks above.
    const std::shared_ptr<tests::LevelTable> levels = Module().GetConfig<tests::LevelTable>("LevelTable");
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->rows, (std::vector<tests::LevelRow>{{1, 0}, {2, 100}}));
    EXPECT_NE(Table("TestTable"), nullptr) << "a wrong-type request does not lose the table";
}

// The variant and timestamp are read from the index when a request is made up, so changing the
// index is enough to change what the next request posts.
TEST_F(ConfigurationsModuleTest, EveryRequestCarriesTheVariantAndTimestampTheIndexHoldsThen)
{
    Start();
    ASSERT_NE(Module().GetConfigurationsData(), nullptr);

    const std::optional<engine::HttpForm> first = m_Game->PostProbe();
    ASSERT_TRUE(first.has_value());
    // The comparison includes order: the client version comes first, then the two fields the
    // configurations module provides.
    EXPECT_EQ(FieldNames(*first), (std::vector<std::string>{"clientVersion", "variant", "timestamp"}));
    EXPECT_EQ(FieldValue(*first, "variant"), "blue");
    EXPECT_EQ(FieldValue(*first, "timestamp"), "1700000000");

    // A reference to the module's own index object, not a copy; the second probe can see these
    // writes for that reason. The negative timestamp checks that the sign survives the conversion
    // to text.
    zentu::ConfigurationsData& index = *Module().GetConfigurationsData();
    index.variant = "green";
    index.timestamp = -5;

    const std::optional<engine::HttpForm> second = m_Game->PostProbe();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(FieldValue(*second, "variant"), "green") << "the providers are asked again for every request";
    EXPECT_EQ(FieldValue(*second, "timestamp"), "-5");
}

TEST_F(ConfigurationsModuleTest, OnceTheModuleIsGoneRequestsCarryNeitherFieldAndItsTablesStayWhole)
{
    Start();
    const std::shared_ptr<TestTable> table = Table("TestTable");
    ASSERT_NE(table, nullptr);
    Module().UpdateConfiguration("TestTable", ReplacementSheet());

    // The world is stepped after the destruction and before the probe, so that removal work left
    // to the frame is done by then.
    Module().Destroy();
    m_Game->World().Step();

    // The server module keeps the providers: they must give nothing now rather than read the module that was.
    const std::optional<engine::HttpForm> post = m_Game->PostProbe();
    ASSERT_TRUE(post.has_value());
    EXPECT_EQ(FieldNames(*post), (std::vector<std::string>{"clientVersion"}));
    EXPECT_EQ(table->rows, ReplacementRows()) << "a holder keeps the table with its last rows";
}

// A missing index does not stop initialisation. The module counts as initialised, has no index to
// give, adds no request fields, and still finds tables, because those are looked up by id and not
// through the index.
TEST_F(ConfigurationsModuleTest, WithoutTheIndexInitLogsItsErrorAndRequestsCarryNeitherField)
{
    m_Content.RemoveFile("Configurations/ConfigurationsData.json");
    Start();

    EXPECT_TRUE(Module().WasInitialized());
    EXPECT_EQ(Module().GetConfigurationsData(), nullptr);
    // Comparing the whole list proves that there was one error and no second one from a loader
    // below the module.
    EXPECT_EQ(m_Log.Messages(LogLevel::Error),
              (std::vector<std::string>{"Configurations Module - ConfigurationsData not found!"}))
        << "the module's line alone";
    EXPECT_TRUE(m_Content.DataFiles().empty()) << "no cache is read or made";

    const std::optional<engine::HttpForm> post = m_Game->PostProbe();
    ASSERT_TRUE(post.has_value());
    EXPECT_EQ(FieldNames(*post), (std::vector<std::string>{"clientVersion"}));
    const std::shared_ptr<TestTable> table = Table("TestTable");
    ASSERT_NE(table, nullptr) << "the shipped tables are still handed out";
    EXPECT_EQ(table->rows, tests::ShippedTestRows());
}

TEST_F(ConfigurationsModuleTest, AShippedTableThatDoesNotConvertIsReportedAtStartAndHandedOutAsNone)
{
    // The cell "one" stands in sheet row 2 under the integer column count, so the conversion of
    // the whole table fails, not just that row.
    m_Content.WriteTable("TestTable", {TestColumns, TestTypes, {"alpha", "one", "2", "0.5", "True"}});
    Start();

    const std::vector<std::string> errors = m_Log.Messages(LogLevel::Error);
    // The first error comes from reading the file and names the file, row, column and value; the
    // second reports the listed id as not found.
    ASSERT_EQ(errors.size(), 2u) << "the listed table is read at start";
    EXPECT_NE(errors[0].find("TestTable.csv"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("sheet row 2: column 'count': 'one' is not a 32-bit integer"), std::string::npos)
        << errors[0];
    EXPECT_EQ(errors[1], "Configuration TestTable not found!");

    m_Log.Clear();
    // A failed load is not remembered as a result: asking again reads the file again and logs its
    // error again.
    EXPECT_EQ(Table("TestTable"), nullptr);
    EXPECT_TRUE(m_Log.ContainsError("TestTable.csv")) << "every request names the file again";
    ASSERT_NE(Table("OtherTable"), nullptr) << "the other tables load";
}

TEST(ShippedConfigurationsTest, TheShippedIndexLoadsWithoutAWarning)
{
    tests::CapturedLog log;
    // Reads the real content folder, so this test fails when a shipped file is broken. The core
    // asset types are registered before the load, which needs them to read the index.
    engine::Resources resources(std::filesystem::path(ZENTU_SOURCE_DIR) / "content");
    zentu::RegisterCoreAssets(resources);

    const auto index = resources.Load<zentu::ConfigurationsData>(zentu::ConfigurationsModule::IndexPath);
    ASSERT_NE(index, nullptr);
    EXPECT_FALSE(index->version.empty());
    EXPECT_FALSE(index->variant.empty());
    EXPECT_GT(index->timestamp, 0);
    for (const std::string& id : index->configurationList)
        EXPECT_NE(resources.FindEntry("Configurations/" + id), nullptr) << "the listed table '" << id << "' ships";
    // Stricter than HasProblems: a line of any level would fail this.
    EXPECT_TRUE(log.Entries().empty());
}

TEST(ShippedConfigurationsTest, TheShippedCoreSceneStartsTheModuleAfterTheServerModuleWithTheIndex)
{
    tests::CapturedLog log;
    engine::ComponentRegistry components;
    tests::GameServices services;
    tests::CoreTestWorld world;
    // Component types, the template type and the content scenes are registered before the core
    // scene is loaded, because loading has to resolve what the scene refers to.
    tests::GameServices::RegisterComponents(components);
    engine::RegisterTemplateType(services.resources, world.Scenes(), components);
    engine::RegisterContentScenes(world.Scenes(), services.resources, components);
    services.BindInto(world.Project());

    engine::Scene* core = world.Scenes().LoadNow(tests::CoreTestWorld::CoreSceneName);
    ASSERT_NE(core, nullptr);
    world.Step(2);

    auto* module = world.TryResolveInCoreScene<zentu::ConfigurationsModule>();
    ASSERT_NE(module, nullptr) << "the core scene binds the configurations module";
    EXPECT_TRUE(module->WasInitialized());
    ASSERT_NE(module->GetConfigurationsData(), nullptr);
    EXPECT_EQ(module->GetConfigurationVariant(),
              std::make_pair(std::string("variant"), module->GetConfigurationsData()->variant));
    const zentu::ModuleManager* moduleManager = world.TryResolveInCoreScene<zentu::CoreManager>()->moduleManager.Get();
    ASSERT_NE(moduleManager, nullptr);
    const auto* server = world.TryResolveInCoreScene<zentu::ServerModule>();
    // Modules start in list order, so the position of the server module is found by comparing
    // resolved pointers, and its neighbour is examined.
    const auto serverAt = std::find_if(moduleManager->modules.begin(), moduleManager->modules.end(),
                                       [server](const auto& listed) { return listed.Get() == server; });
    ASSERT_NE(serverAt, moduleManager->modules.end());
    // The end check above must come first: stepping past the end iterator would be undefined. This
    // one guards the dereference that follows.
    ASSERT_NE(serverAt + 1, moduleManager->modules.end());
    EXPECT_EQ((serverAt + 1)->Get(), module) << "it starts right after the server module";
    EXPECT_FALSE(log.HasProblems());
}

} // namespace
