/*
 * Checks the localization module by running it inside a core scene over language files and
 * comparing what it looks up, formats, logs and announces. A test writes its texts to a temporary
 * content folder, then starts the game, which loads the scene, resolves the module and steps one
 * frame before handing the module out. The order matters, since the text for "en" is read during
 * that start. Tables of cases cover how lines are split and how placeholders are filled, and
 * single tests cover language changes. The last test runs over the content folder of the source
 * tree instead.
 */
#include "core/LocalizationModule.h"

#include "core/LanguageChanged.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include "engine/async/Subscription.h"
#include "engine/content/Resources.h"
#include "engine/di/Binder.h"
#include "engine/object/SceneManager.h"
#include "engine/serial/CompositeFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The core scene with the localization module in its module list, over a content folder, started for one frame
// so that the module has run its Init; the module is got from the core scene's context as other parts get it.
class GameRun final
{
public:
    // The resources go into the project container before the scene loads, so that they can be
    // resolved once the scene makes the module.
    explicit GameRun(const std::filesystem::path& contentRoot)
        : m_Resources(contentRoot)
    {
        m_World.Project().Bind<engine::Resources>().ToInstance(m_Resources);
        tests::LoadCoreScene(m_World, [this](tests::CoreSceneParts& core) {
            core.AddGameModule<zentu::LocalizationModule>("LocalizationModule");
            // A module listed after it shows that the module manager's start went past it.
            m_NextModule = &core.AddModule<tests::TestModule<1>>();
        });
        // The module manager makes the binding while the scene loads, so the module cannot be
        // resolved earlier than this.
        m_Module = m_World.TryResolveInCoreScene<zentu::LocalizationModule>();
        m_World.Step();
    }

    // Null when the module was not bound, which fails the test that asks.
    [[nodiscard]] zentu::LocalizationModule* Module() const { return m_Module; }
    // Dereferenced without a check, because the callback in the constructor sets the pointer while
    // the scene is put together.
    [[nodiscard]] const tests::TestModule<1>& NextModule() const { return *m_NextModule; }
    [[nodiscard]] zentu::EventAggregator& Hub() { return m_World.Hub(); }

private:
    // Declared before the world and so destroyed after it, because the world's project container
    // is bound to it.
    engine::Resources m_Resources;
    tests::CoreTestWorld m_World;
    // Not owned, like the pointer below: both lead into the scene that m_World holds and must not
    // be used after it.
    zentu::LocalizationModule* m_Module = nullptr;
    tests::TestModule<1>* m_NextModule = nullptr;
};

// Localization texts in a fresh content folder; Start runs the game over it.
class LocalizationTest : public ::testing::Test
{
protected:
    // The language code becomes the file name, so "fr" is written to Localizations/fr.txt. The
    // text for "en" has to be written before Start, which loads it; another language's text has to
    // be there before the module is switched to it.
    void WriteText(const std::string& language, const std::string& text)
    {
        m_Content.WriteFile("Localizations/" + language + ".txt", text);
    }

    // Throws when there is no module, because a function that returns a reference has nothing to
    // return then, and GoogleTest's fatal assertions work only in functions returning void. The
    // exception ends the test after the expectation has recorded the reason.
    zentu::LocalizationModule& Start()
    {
        m_Run = std::make_unique<GameRun>(m_Content.Path());
        zentu::LocalizationModule* module = m_Run->Module();
        EXPECT_NE(module, nullptr) << "the module manager binds the module in the core scene";
        if (module == nullptr)
            throw std::logic_error("no localization module in the core scene");
        return *module;
    }

    // What the change events told, in order: "hub:<newLanguage>" and "callback:<the text of ID_Ok then>".
    void ListenToChanges(zentu::LocalizationModule& module)
    {
        // The handle is stored in the fixture so that the subscription outlasts this call.
        m_HubSubscription = m_Run->Hub().GetEvent<zentu::LanguageChanged>().Subscribe(
            [this](const zentu::LanguageChanged& changed) { m_Heard.push_back("hub:" + changed.newLanguage); });
        // The text is looked up when the callback runs, not here, so the entry shows which text
        // was loaded at that moment: "callback:OK" for the English one, "callback:D'accord" for
        // the French one.
        module.LanguageChanged.Add([this, &module] { m_Heard.push_back("callback:" + module.Localize("ID_Ok")); });
    }

    // Needs Start to have run, since m_Run is empty before it.
    [[nodiscard]] bool NextModuleStarted() const { return m_Run->NextModule().WasInitialized(); }

    // Made with the fixture, before Start can run, so what the module logs while it loads its
    // first text is captured too.
    tests::CapturedLog m_Log;
    std::vector<std::string> m_Heard;

private:
    tests::TempDir m_Content;
    // Declared after the folder it reads from and before the subscription to its hub, so on
    // teardown the subscription goes first, then the run, then the folder.
    std::unique_ptr<GameRun> m_Run;
    engine::Subscription m_HubSubscription;
};

// Both texts have the same keys with different values, so a single lookup tells which language is
// loaded.
constexpr const char* EnglishText = "ID_Ok = OK\nID_Loading = Loading\n";
constexpr const char* FrenchText = "ID_Ok = D'accord\nID_Loading = Chargement\n";

// One language file as a whole, with the lookups it must answer and the warning it must cause.
struct TextCase
{
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> lookups; // key, what Localize gives
    const char* warning = nullptr; // a warning the load logs; none when null
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const TextCase& textCase, std::ostream* out)
{
    *out << textCase.name;
}

class LocalizationTextTest : public LocalizationTest, public ::testing::WithParamInterface<TextCase>
{
};

// A case without a warning demands that no warning at all was logged, so a line dropped with a
// complaint cannot pass unnoticed. The final check applies to the cases with a warning as well,
// which means that a warning alone must not count as a problem.
TEST_P(LocalizationTextTest, LookupsReadTheLinesOfTheText)
{
    const TextCase& textCase = GetParam();
    WriteText("en", textCase.text);
    zentu::LocalizationModule& module = Start();

    for (const auto& [key, expected] : textCase.lookups)
        EXPECT_EQ(module.Localize(key), expected) << "the text of the key '" << key << "'";
    if (textCase.warning != nullptr)
        EXPECT_TRUE(m_Log.ContainsWarning(textCase.warning)) << "no warning with " << textCase.warning;
    else
        EXPECT_TRUE(m_Log.Messages(engine::LogLevel::Warning).empty()) << "an unexpected warning";
    EXPECT_FALSE(m_Log.HasProblems());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LocalizationTextTest,
    ::testing::Values(
        TextCase{"OnlyTheFirstSeparatorSplits", "ID_Title = Hello = World\n", {{"ID_Title", "Hello = World"}}},
        TextCase{
            "WindowsLineEndsReadAsLineFeeds", "ID_A = Alpha\r\nID_B = Beta\r\n", {{"ID_A", "Alpha"}, {"ID_B", "Beta"}}},
        TextCase{"WindowsLineEndCountsAsOneLine",
                 "ID_A = First\r\nID_A = Second\r\n",
                 {{"ID_A", "Second"}},
                 "line 2: the key 'ID_A' is given again"},
        TextCase{"CarriageReturnsAloneEndLines", "ID_A = Alpha\rID_B = Beta", {{"ID_A", "Alpha"}, {"ID_B", "Beta"}}},
        TextCase{"LinesWithoutSeparatorAreIgnored",
                 "# System texts\nID_A=Alpha\nID_B = Beta\nID_C =\n",
                 {{"ID_A", "ID_A"}, {"ID_C", "ID_C"}, {"# System texts", "# System texts"}, {"ID_B", "Beta"}}},
        TextCase{"EmptyLinesAreDropped", "\n\n\r\nID_A = Alpha\n\n\r\n\r", {{"ID_A", "Alpha"}}},
        TextCase{
            "NothingIsTrimmed", " ID_A  =  Alpha \nID_B = ", {{" ID_A ", " Alpha "}, {"ID_A", "ID_A"}, {"ID_B", ""}}},
        TextCase{"LineWithEmptyKeyIsIgnored",
                 "ID_A = Alpha\n = Orphan\n",
                 {{"", ""}, {"ID_A", "Alpha"}},
                 "Localizations/en line 2: no key"},
        TextCase{"RepeatedKeyKeepsItsLaterValue",
                 "ID_A = First\nID_B = Beta\nID_A = Second\n",
                 {{"ID_A", "Second"}, {"ID_B", "Beta"}},
                 "line 3: the key 'ID_A' is given again"},
        TextCase{"BackslashNBecomesLineBreak",
                 R"(ID_A = One\nTwo\n\\n)"
                 "\n",
                 {{"ID_A", "One\nTwo\n\\\n"}}},
        TextCase{"MissingKeyReadsAsItself", "ID_A = Alpha\n", {{"ID_Loading", "ID_Loading"}}},
        TextCase{"EmptyKeyReadsAsEmptyText", "ID_A = Alpha\n", {{"", ""}}}),
    [](const ::testing::TestParamInfo<TextCase>& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(LocalizationTest, MissingLanguageTextIsLoggedAndEveryKeyReadsAsItself)
{
    // No text was written, so the start meets a missing "en" file. The failure is logged, yet Init
    // must finish, or the modules listed later would not start.
    zentu::LocalizationModule& module = Start();

    EXPECT_TRUE(m_Log.ContainsError("#Localization# Cannot find text asset for en"));
    EXPECT_EQ(module.Localize("ID_Loading"), "ID_Loading");
    // The missing key itself serves as the pattern; it has no placeholder, so the argument leaves
    // no trace.
    EXPECT_EQ(module.LocalizeFormat("ID_LoadingX", {"menu"}), "ID_LoadingX");
    EXPECT_TRUE(module.WasInitialized());
    EXPECT_EQ(module.CurrentLanguage(), "en");
    EXPECT_TRUE(NextModuleStarted()) << "the module manager's start stopped at the localization module";
}

// Listening begins after Start, so what the first load may announce is not heard. An empty list
// therefore speaks for the ChangeLanguage call alone.
TEST_F(LocalizationTest, ChangeToTheCurrentLanguageRaisesNothing)
{
    WriteText("en", EnglishText);
    zentu::LocalizationModule& module = Start();
    ListenToChanges(module);

    module.ChangeLanguage("en");

    EXPECT_TRUE(m_Heard.empty());
    EXPECT_EQ(module.Localize("ID_Ok"), "OK");
}

TEST_F(LocalizationTest, ChangeLoadsTheNewTextThenTellsTheHubAndThenTheCallback)
{
    WriteText("en", EnglishText);
    WriteText("fr", FrenchText);
    zentu::LocalizationModule& module = Start();
    ListenToChanges(module);

    module.ChangeLanguage("fr");

    // The callback entry carries the French text, which proves that the text was swapped before
    // the callback ran; the position in the list proves that the hub was told first.
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"hub:fr", "callback:D'accord"}));
    EXPECT_EQ(module.CurrentLanguage(), "fr");
    EXPECT_EQ(module.Localize("ID_Loading"), "Chargement");
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Publishing event of type:LanguageChanged"));
}

// The old text is dropped even though there is no new one, and the change is still announced to
// both listeners, who then read keys instead of texts.
TEST_F(LocalizationTest, ChangeToLanguageWithoutTextLeavesEveryKeyAsItself)
{
    WriteText("en", EnglishText);
    zentu::LocalizationModule& module = Start();
    ListenToChanges(module);

    module.ChangeLanguage("de");

    EXPECT_TRUE(m_Log.ContainsError("#Localization# Cannot find text asset for de"));
    EXPECT_EQ(module.Localize("ID_Ok"), "ID_Ok") << "no English text may stay behind";
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"hub:de", "callback:ID_Ok"}));
}

// SetLanguage replaces the text but not CurrentLanguage, so after it the lookups are French while
// the module still reports "en".
TEST_F(LocalizationTest, SetLanguageWithoutEventsLoadsTheTextQuietly)
{
    WriteText("en", EnglishText);
    WriteText("fr", FrenchText);
    zentu::LocalizationModule& module = Start();
    ListenToChanges(module);

    module.SetLanguage("fr", false);

    EXPECT_EQ(module.Localize("ID_Ok"), "D'accord");
    EXPECT_EQ(module.CurrentLanguage(), "en");
    EXPECT_TRUE(m_Heard.empty());
}

TEST_F(LocalizationTest, SetLanguageWithEventsAnnouncesTheCurrentLanguage)
{
    WriteText("en", EnglishText);
    WriteText("fr", FrenchText);
    zentu::LocalizationModule& module = Start();
    ListenToChanges(module);

    module.SetLanguage("fr", true);

    EXPECT_EQ(module.CurrentLanguage(), "en");
    // The event carries CurrentLanguage, not the language passed in, while the callback already
    // reads the French text.
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"hub:en", "callback:D'accord"}));
}

// One call of LocalizeFormat over FormatText, with its result and whether it logs an error.
struct FormatCase
{
    const char* name;
    std::string key;
    std::vector<engine::FormatArg> args;
    std::string expected;
    bool logged = false; // whether the formatter's refusal is logged
};

void PrintTo(const FormatCase& formatCase, std::ostream* out)
{
    *out << formatCase.name;
}

// "\\n" in ID_Lines puts a backslash and an n into the file, which the module turns into a line
// break on loading. ID_Broken lacks its closing brace on purpose.
constexpr const char* FormatText = "ID_LoadingMissionX = Loading mission {0}\n"
                                   "ID_Clock = {0}:{1:D2}\n"
                                   "ID_Broken = Loading {0\n"
                                   "ID_Lines = {0}\\n{1}\n";

class LocalizationFormatTest : public LocalizationTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(LocalizationFormatTest, FormatsTheLocalizedText)
{
    const FormatCase& formatCase = GetParam();
    WriteText("en", FormatText);
    zentu::LocalizationModule& module = Start();

    EXPECT_EQ(module.LocalizeFormat(formatCase.key, formatCase.args), formatCase.expected);
    // Compared with the flag instead of only expected true, so a case that formats well also fails
    // if an error is logged for its key.
    EXPECT_EQ(m_Log.ContainsError("#Localization# Cannot format the text of '" + formatCase.key + "'"),
              formatCase.logged);
}

// D2 pads to two digits, so 3 and 5 give "3:05". A key without a text becomes the pattern, so
// "Level {0}" with 4 gives "Level 4". An argument such as "{1}" is inserted as it is and not
// scanned again. When the pattern is malformed or an argument is missing, the whole text comes
// back unformatted.
INSTANTIATE_TEST_SUITE_P(
    Formats, LocalizationFormatTest,
    ::testing::Values(FormatCase{"Placeholder", "ID_LoadingMissionX", {7}, "Loading mission 7"},
                      FormatCase{"PaddedSecondArgument", "ID_Clock", {3, 5}, "3:05"},
                      FormatCase{"LineBreakBeforeFormatting", "ID_Lines", {"a", "b"}, "a\nb"},
                      FormatCase{"MissingKeyIsThePattern", "Level {0}", {4}, "Level 4"},
                      FormatCase{"ArgumentIsNeverReadAsPattern", "ID_LoadingMissionX", {"{1}"}, "Loading mission {1}"},
                      FormatCase{"MalformedPatternStaysUnformatted", "ID_Broken", {1}, "Loading {0", true},
                      FormatCase{"MissingArgumentStaysUnformatted", "ID_Clock", {3}, "{0}:{1:D2}", true}),
    [](const ::testing::TestParamInfo<FormatCase>& paramInfo) { return std::string(paramInfo.param.name); });

// The keys of the system screens and the loading overlay, with the placeholders the code fills.
struct ShippedKey
{
    std::string key;
    std::set<int> placeholders;
};

// Collects the distinct argument indices of a text: "{0}:{1:D2}" gives 0 and 1, and an index used
// twice counts once.
std::set<int> PlaceholdersOf(const std::string& text)
{
    // An index must be followed by a comma, a colon or a closing brace, so the unclosed "{0" does
    // not match. Static, so the expression is compiled once.
    static const std::regex placeholder(R"(\{(\d+)[,:}])");
    std::set<int> indices;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), placeholder); match != std::sregex_iterator();
         ++match)
        indices.insert(std::stoi((*match)[1].str()));
    return indices;
}

TEST(LocalizationShippedText, HasEverySystemAndLoadingKeyWithItsPlaceholders)
{
    // An empty set demands a text without placeholders; {0} stands for a set holding the index 0.
    std::vector<ShippedKey> keys = {
        {"ID_Error", {}},
        {"ID_Retry", {}},
        {"ID_Ok", {}},
        {"ID_UnableToConnectToServer", {}},
        {"ID_DownloadingProblem", {}},
        {"ID_NoData", {}},
        {"ID_DialogDidntReceiveAnyData", {}},
        {"ID_Loading", {}},
        {"ID_LoadingMenu", {}},
        {"ID_LoadingMissionX", {0}},
        {"ID_LoadingX", {0}},
        {"ID_DidYouKnow", {}},
    };
    // The hints are numbered from 1 to 11, both included.
    for (int hint = 1; hint <= 11; ++hint)
        keys.push_back({"ID_LoadingHint" + std::to_string(hint), {}});

    // Must exist before the run, or the warnings logged while the text loads would be missed.
    tests::CapturedLog log;
    GameRun run(std::filesystem::path(ZENTU_SOURCE_DIR) / "content");
    ASSERT_NE(run.Module(), nullptr);
    const zentu::LocalizationModule& module = *run.Module();

    for (const ShippedKey& expected : keys)
    {
        SCOPED_TRACE(expected.key);
        const std::string text = module.Localize(expected.key);
        // A missing key reads as itself, so a text equal to its key means that the key has no
        // entry.
        EXPECT_NE(text, expected.key) << "the key is not in the shipped English text";
        EXPECT_FALSE(text.empty());
        // Equality catches both directions: a placeholder lost from the text and one that the
        // expected set does not list.
        EXPECT_EQ(PlaceholdersOf(text), expected.placeholders);
    }
    EXPECT_EQ(module.LocalizeFormat("ID_LoadingMissionX", {12}), "Loading mission 12");
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty()) << "the shipped text has a faulty line";
    EXPECT_FALSE(log.HasProblems());
}

} // namespace
