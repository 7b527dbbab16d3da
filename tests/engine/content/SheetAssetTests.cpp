/*
 * Checks how CSV files become assets. A loader registered for one exact path receives the parsed
 * rows and makes the asset, while a CSV file without a loader loads as plain text. The tests write
 * their files into a content folder, open a Resources object on it, register loaders and then
 * load, comparing the asset or the logged error. A table of failing loaders and files runs through
 * one parameterised test, which expects exactly one error for each.
 */
#include "engine/content/Resources.h"

#include "engine/content/TextAsset.h"
#include "engine/serial/Sheets.h"

#include "tests/engine/content/ResourcesTestContent.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using engine::LogLevel;

// What a sheet loader made of a CSV file: its cells and the path it was told.
class SheetProbe final : public engine::Asset
{
    ENGINE_TYPE(SheetProbe)

public:
    engine::SheetRows rows;
    std::string loadedAs;
};

// The plain loader of these tests. It copies the rows, which it only gets by reference, and keeps
// the path so that a test can see which form was passed on: the asset path without ".csv".
std::shared_ptr<engine::Asset> ReadProbe(const engine::SheetRows& rows, const engine::AssetLoadContext& context)
{
    auto probe = std::make_shared<SheetProbe>();
    probe->rows = rows;
    probe->loadedAs = std::string(context.path);
    return probe;
}

class SheetAssetTest : public ::testing::Test
{
protected:
    // Called once the test has written its files. The log is cleared after the object is made, so
    // whatever opening the folder logged does not count in the test's own checks.
    engine::Resources& Open()
    {
        m_Resources = std::make_unique<engine::Resources>(m_Content.Root());
        m_Log.Clear();
        return *m_Resources;
    }

    // Declared before m_Resources, so the content is still there while the resources that read
    // from it are destroyed.
    tests::ResourcesTestContent m_Content;
    tests::CapturedLog m_Log;
    std::unique_ptr<engine::Resources> m_Resources;
};

TEST_F(SheetAssetTest, ARegisteredCsvPathLoadsThroughItsLoaderWithItsCellsAndStaysOneSharedObject)
{
    // Starts with a UTF-8 byte order mark, ends its lines with CRLF and has a blank line before
    // the data. A hex escape takes in every hex digit that follows; the 'i' of "id" is none, so
    // \xBF ends there. A header starting with a digit or with a to f would need the literal split.
    m_Content.Write("Configurations/Heroes.csv", "\xEF\xBB\xBFid,title,power\r\nstring,string,int\r\n\r\n"
                                                 "rex,\"Rex, \"\"the Bold\"\"\nof the North\",12\r\nvex,,7\r\n");
    engine::Resources& resources = Open();
    int loads = 0;
    resources.RegisterSheetType("Configurations/Heroes",
                                [&loads](const engine::SheetRows& rows, const engine::AssetLoadContext& context) {
                                    ++loads;
                                    return ReadProbe(rows, context);
                                });

    const std::shared_ptr<SheetProbe> heroes = resources.Load<SheetProbe>("Configurations/Heroes");
    ASSERT_NE(heroes, nullptr) << "the CSV file loads as the sheet loader's asset";
    EXPECT_EQ(heroes->loadedAs, "Configurations/Heroes");
    // Four rows come out: the byte order mark is gone from "id", the blank line makes no row, each
    // doubled quote becomes one, and the empty title of vex stays as an empty cell so that 7
    // remains in the third column.
    EXPECT_EQ(heroes->rows, (engine::SheetRows{
                                {"id", "title", "power"},
                                {"string", "string", "int"},
                                {"rex", "Rex, \"the Bold\"\nof the North", "12"},
                                {"vex", "", "7"},
                            }))
        << "the cells are read as the server reads them: quotes, commas and line breaks kept, blank lines left out";

    EXPECT_EQ(resources.Load<SheetProbe>("Configurations/Heroes"), heroes) << "a second load gives the same object";
    EXPECT_EQ(resources.LoadAny("Configurations/Heroes"), heroes);
    // Three loads have been asked for by now, two typed and one through LoadAny, while heroes kept
    // the asset alive.
    EXPECT_EQ(loads, 1) << "the file is read once while the asset is held";
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(SheetAssetTest, ACsvFileNoLoaderClaimsIsStillATextAsset)
{
    m_Content.Write("Configurations/Heroes.csv", "id\nstring\nrex\n");
    m_Content.Write("Configurations/Notes.csv", "topic,text\nhello,world\n");
    engine::Resources& resources = Open();
    resources.RegisterSheetType("Configurations/Heroes", ReadProbe);

    const std::shared_ptr<engine::TextAsset> notes = resources.Load<engine::TextAsset>("Configurations/Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->Text(), "topic,text\nhello,world\n");
    // The path does load, but as text; asking for it as another type gives null and an error
    // instead of a wrongly cast pointer.
    EXPECT_EQ(resources.Load<SheetProbe>("Configurations/Notes"), nullptr) << "another path's loader does not apply";
    EXPECT_TRUE(m_Log.ContainsError("Configurations/Notes"));
}

TEST_F(SheetAssetTest, ALaterRegistrationReplacesTheLoaderForAssetsNotYetLoaded)
{
    m_Content.Write("Configurations/Heroes.csv", "id\nstring\nrex\n");
    m_Content.Write("Configurations/Villains.csv", "id\nstring\nzod\n");
    engine::Resources& resources = Open();
    // Makes loaders that differ only in the tag they leave in loadedAs, so a probe tells which
    // registration built it. The tag is captured by value because the loader runs after this call
    // has returned.
    const auto tagged = [](std::string tag) {
        return [tag](const engine::SheetRows& rows, const engine::AssetLoadContext& context) {
            // The static cast holds because ReadProbe makes nothing but a SheetProbe.
            auto probe = std::static_pointer_cast<SheetProbe>(ReadProbe(rows, context));
            probe->loadedAs = tag;
            return std::shared_ptr<engine::Asset>(probe);
        };
    };
    resources.RegisterSheetType("Configurations/Heroes", tagged("first"));
    resources.RegisterSheetType("Configurations/Villains", tagged("first"));
    const std::shared_ptr<SheetProbe> heroes = resources.Load<SheetProbe>("Configurations/Heroes");
    ASSERT_NE(heroes, nullptr);

    // Both paths get a new loader, but only Heroes is already loaded and held. Heroes therefore
    // stays "first", and Villains, loaded below for the first time, comes out as "second".
    resources.RegisterSheetType("Configurations/Heroes", tagged("second"));
    resources.RegisterSheetType("Configurations/Villains", tagged("second"));

    EXPECT_EQ(resources.Load<SheetProbe>("Configurations/Heroes"), heroes) << "a loaded asset stays as it was loaded";
    EXPECT_EQ(heroes->loadedAs, "first");
    const std::shared_ptr<SheetProbe> villains = resources.Load<SheetProbe>("Configurations/Villains");
    ASSERT_NE(villains, nullptr);
    EXPECT_EQ(villains->loadedAs, "second");
}

struct FailedSheetCase
{
    const char* name;
    const char* csv;
    engine::SheetAssetLoader loader;
    const char* reason; // what the error line says beside the path
};

// GoogleTest finds this through the namespace of its argument and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const FailedSheetCase& failure, std::ostream* out)
{
    *out << failure.name;
}

// Takes the parameter through WithParamInterface, as SheetAssetTest already derives from
// ::testing::Test and TestWithParam would bring in a second copy of that base.
class FailedSheetTest : public SheetAssetTest, public ::testing::WithParamInterface<FailedSheetCase>
{
};

TEST_P(FailedSheetTest, FailsTheLoadWithOneErrorNamingThePathAndWhy)
{
    const FailedSheetCase& failure = GetParam();
    m_Content.Write("Configurations/Heroes.csv", failure.csv);
    engine::Resources& resources = Open();
    resources.RegisterSheetType("Configurations/Heroes", failure.loader);

    EXPECT_EQ(resources.Load<SheetProbe>("Configurations/Heroes"), nullptr);

    const std::vector<std::string> errors = m_Log.Messages(LogLevel::Error);
    // An assertion and not an expectation, because errors[0] is read right after it.
    ASSERT_EQ(errors.size(), 1u) << "one line per failed load";
    EXPECT_NE(errors[0].find("Asset 'Configurations/Heroes' cannot be loaded as SheetProbe"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(failure.reason), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Heroes.csv"), std::string::npos) << "the file is named: " << errors[0];

    m_Log.Clear();
    EXPECT_EQ(resources.LoadAny("Configurations/Heroes"), nullptr) << "a failed load is not cached as a success";
}

// The last argument turns each case's name into the end of its test name, as in "/LoaderThrows".
// GoogleTest wants these names unique and made of letters, digits and underscores, so they cannot
// hold spaces.
INSTANTIATE_TEST_SUITE_P(
    Loaders, FailedSheetTest,
    ::testing::Values(FailedSheetCase{"LoaderThrows", "id\nstring\nrex\n",
                                      [](const engine::SheetRows&,
                                         const engine::AssetLoadContext&) -> std::shared_ptr<engine::Asset> {
                                          // The exception must not leave Load; it has to come back
                                          // as null and a logged error. The return type is spelled
                                          // out because a body that only throws would be deduced
                                          // as void.
                                          throw std::runtime_error("row 2 has no id");
                                      },
                                      "the sheet loader failed on"},
                      FailedSheetCase{"LoaderReportsWhy", "id\nstring\nrex\n",
                                      [](const engine::SheetRows&, const engine::AssetLoadContext& context) {
                                          // The reported reason and the empty result together
                                          // still have to make a single error line, with this text
                                          // in it.
                                          context.ReportFailure("column 'power' is missing");
                                          return std::shared_ptr<engine::Asset>();
                                      },
                                      "column 'power' is missing"},
                      FailedSheetCase{"LoaderGivesNothing", "id\nstring\nrex\n",
                                      [](const engine::SheetRows&, const engine::AssetLoadContext&) {
                                          // Null without a reported reason, so the error has to
                                          // fall back on a general explanation.
                                          return std::shared_ptr<engine::Asset>();
                                      },
                                      "its sheet loader made nothing of it"},
                      FailedSheetCase{"QuotedCellNeverEnds", "id,title\nstring,string\nrex,\"Rex the\nBold\n",
                                      [](const engine::SheetRows&,
                                         const engine::AssetLoadContext&) -> std::shared_ptr<engine::Asset> {
                                          ADD_FAILURE() << "the loader ran on a file that cannot be read";
                                          return nullptr;
                                      },
                                      "the quoted cell that starts in line 3 never ends"}),
    [](const ::testing::TestParamInfo<FailedSheetCase>& testCase) { return std::string(testCase.param.name); });

} // namespace
