/*
 * Checks that the persistence module saves records as JSON in a preferences store and reads them
 * back, including after a restart, from damaged text and when the store cannot flush. The main
 * fixture opens a SQLite store in a temporary folder, runs a core scene with the module over it,
 * and can close and reopen both to play a later run. The tests reach the module through the
 * scene's context and look into the store directly to compare the text. The failure tests use a
 * store in memory whose flush can be made to fail.
 */
#include "core/PersistenceModule.h"

#include "core/CoreComponents.h"
#include "core/RecordRef.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/core/PersistenceTestTypes.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateLoader.h"
#include "engine/di/Binder.h"
#include "engine/object/SceneManager.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/MemoryPreferences.h"
#include "engine/platform/SqlitePreferences.h"
#include "engine/scene/SceneFileLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using tests::persistence::BufferedActionsData;
using tests::persistence::EvolveHeroAction;
using tests::persistence::SessionAnalytics;
using tests::persistence::SettingsData;
using tests::persistence::SettingsRawData;
using tests::persistence::UseNanoBotAction;

// The JSON a player's changed settings are stored as.
constexpr const char* ChangedSettingsText =
    R"({"soundEffectsVolume":0.25,"language":"fr","tutorialSteps":{"intro":3,"shop":1}})";

// Has to agree with ChangedSettingsText member by member. 0.25 is exact in binary, so the stored
// number reads "0.25" with no rounding digits.
SettingsRawData ChangedSettings()
{
    SettingsRawData settings;
    settings.soundEffectsVolume = 0.25f;
    settings.language = "fr";
    settings.tutorialSteps = {{"intro", 3}, {"shop", 1}};
    return settings;
}

// These values repeat the member initializers of SettingsRawData and must change with them.
void ExpectDefaults(const SettingsRawData& settings)
{
    EXPECT_FLOAT_EQ(settings.soundEffectsVolume, 1.0f);
    EXPECT_EQ(settings.language, "en");
    EXPECT_TRUE(settings.tutorialSteps.empty());
}

void ExpectChanged(const SettingsRawData& settings)
{
    EXPECT_FLOAT_EQ(settings.soundEffectsVolume, 0.25f);
    EXPECT_EQ(settings.language, "fr");
    EXPECT_EQ(settings.tutorialSteps, (std::map<std::string, int>{{"intro", 3}, {"shop", 1}}));
}

// One run of the game as far as local storage goes: the core scene with the persistence module in its module
// list, over the given preferences store, the module got from the core scene's context as other parts get it.
class GameRun final
{
public:
    // The store is bound before the scene loads, so the module can be given it when the scene
    // makes it.
    explicit GameRun(engine::IPreferences& preferences)
    {
        m_World.Project().Bind<engine::IPreferences>().ToInstance(preferences);
        tests::LoadCoreScene(m_World, [](tests::CoreSceneParts& core) {
            core.AddGameModule<zentu::PersistenceModule>("PersistenceModule");
        });
        m_Module = m_World.TryResolveInCoreScene<zentu::PersistenceModule>();
    }

    // Null when the module was not bound, which fails the test that asks.
    [[nodiscard]] zentu::PersistenceModule* Module() const { return m_Module; }

private:
    // Owns the scene that m_Module points into, so that pointer is good only as long as this
    // object.
    tests::CoreTestWorld m_World;
    zentu::PersistenceModule* m_Module = nullptr;
};

// Local storage in the real store, a SQLite file in a fresh data folder, with restarts on the same folder.
class PersistenceTest : public ::testing::Test
{
protected:
    // The work sits in Open because GoogleTest's fatal assertions cannot be used in a constructor,
    // and because Restart needs the same steps.
    PersistenceTest() { Open(); }

    // Ends the run and starts a new one on the same folder: the store is closed and opened again.
    void Restart()
    {
        // The run goes first, since its scene is bound to the store. The store is then closed
        // before Open makes a new one; assigning over it would open the file a second time while
        // the old store still held it.
        m_Run.reset();
        m_Store.reset();
        Open();
    }

    // This reference and the one from Store end with a Restart, so tests fetch them again after it
    // instead of keeping them.
    zentu::PersistenceModule& Module() { return *m_Run->Module(); }
    engine::SqlitePreferences& Store() { return *m_Store; }

    // The stored text is written to the store as an older run or a damaged disk left it.
    void StoreText(const std::string& key, const std::string& text)
    {
        Store().SetString(key, text);
        // Flushed before the restart, so that the next run finds the text in the file and not
        // merely in the memory of the old store.
        ASSERT_TRUE(Store().Save());
        Restart();
    }

    tests::CapturedLog m_Log;

private:
    void Open()
    {
        m_Store = std::make_unique<engine::SqlitePreferences>(engine::DataFolder(m_Folder.Path()));
        // Makes sure that the store really writes to a file; the restart tests would mean nothing
        // without that.
        ASSERT_TRUE(m_Store->IsPersistent());
        m_Run = std::make_unique<GameRun>(*m_Store);
        ASSERT_NE(m_Run->Module(), nullptr) << "the module manager binds the module in the core scene";
    }

    // Declared first and so destroyed last: the run ends, then the store closes its file, then the
    // folder goes.
    tests::TempDir m_Folder;
    std::unique_ptr<engine::SqlitePreferences> m_Store;
    std::unique_ptr<GameRun> m_Run;
};

// One way of saving the player's settings and one way of reading them back in a later run.
struct SaveLoadCase
{
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::function<bool(zentu::PersistenceModule&, const SettingsRawData&)> save;
    std::function<SettingsRawData(zentu::PersistenceModule&)> load;
    // The key under which the test expects the text in the store, whichever form of saving was
    // used.
    const char* key;
};

// Lets GoogleTest print the case's name in place of the raw bytes of the struct.
void PrintTo(const SaveLoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class PersistenceRoundTripTest : public PersistenceTest, public ::testing::WithParamInterface<SaveLoadCase>
{
};

// The restart between saving and loading makes the load depend on what reached the file. The text
// is compared as well as the loaded record, because a save and a load that shared the same mistake
// would still agree with each other.
TEST_P(PersistenceRoundTripTest, ARecordSavedInOneRunIsReadBackInTheNext)
{
    const SaveLoadCase& c = GetParam();

    EXPECT_TRUE(c.save(Module(), ChangedSettings()));
    Restart();

    EXPECT_EQ(Store().GetString(c.key), ChangedSettingsText) << "stored as JSON with the record's member names";
    ExpectChanged(c.load(Module()));
    EXPECT_FALSE(m_Log.HasProblems());
}

// Returns a copy, since the data object that holds the record ends with this function.
SettingsRawData LoadThroughDataObject(zentu::PersistenceModule& module)
{
    SettingsData settings;
    settings.Load(module);
    return *settings.Raw();
}

// The data object gets a copy of the record through the Load that takes a shared pointer, and then
// saves what it holds.
bool SaveThroughDataObject(zentu::PersistenceModule& module, const SettingsRawData& record)
{
    SettingsData settings;
    settings.Load(std::make_shared<SettingsRawData>(record));
    return settings.Save(module);
}

// The mixed pairs show that a data object and a plain record share one key: it is the record's
// name, "SettingsRawData", and not the data object's name, "SettingsData". A record saved in
// either form is therefore found by the other.
INSTANTIATE_TEST_SUITE_P(
    SaveAndLoadForms, PersistenceRoundTripTest,
    ::testing::Values(
        SaveLoadCase{"UnderAGivenName",
                     [](zentu::PersistenceModule& m, const SettingsRawData& r) { return m.Save("Options", r); },
                     [](zentu::PersistenceModule& m) { return m.Load<SettingsRawData>("Options"); }, "Options"},
        SaveLoadCase{"UnderTheClassName",
                     [](zentu::PersistenceModule& m, const SettingsRawData& r) { return m.Save(r); },
                     [](zentu::PersistenceModule& m) { return m.Load<SettingsRawData>(); }, "SettingsRawData"},
        SaveLoadCase{"ClassNameSaveFoundByADataObject",
                     [](zentu::PersistenceModule& m, const SettingsRawData& r) { return m.Save(r); },
                     LoadThroughDataObject, "SettingsRawData"},
        SaveLoadCase{"DataObjectSaveFoundByClassNameLoad", SaveThroughDataObject,
                     [](zentu::PersistenceModule& m) { return m.Load<SettingsRawData>(); }, "SettingsRawData"},
        SaveLoadCase{"DataObjectSaveFoundByADataObject", SaveThroughDataObject, LoadThroughDataObject,
                     "SettingsRawData"}),
    [](const ::testing::TestParamInfo<SaveLoadCase>& tested) { return std::string(tested.param.name); });

// The core scene as its content lists the module: the module manager binds it, and it gets the project's store.
TEST(PersistenceModuleInTheCoreScene, IsBoundFromItsAuthoredEntryAndStoresInTheProjectsStore)
{
    tests::CapturedLog log;
    tests::TempDir content;
    // References in the fields are object ids: "moduleManager" names the object "core", and the
    // "modules" list names the child "persistenceModule". The file name has to match the scene
    // name that LoadNow is given below.
    content.WriteFile("Scenes/zentuCoreScene.json", R"({
        "assetType": "Scene",
        "objects": [
            {"name": "zentuCoreScene", "components": [{"type": "Scene"}, {"type": "SceneInstaller"}]},
            {
                "name": "Core",
                "id": "core",
                "components": [
                    {"type": "CoreManager", "fields": {"moduleManager": "core"}},
                    {"type": "ModuleManager", "fields": {"modules": ["persistenceModule"], "configs": []}},
                    {"type": "GameManagerInstaller"}
                ],
                "children": [
                    {"name": "PersistenceModule", "id": "persistenceModule", "components": [{"type": "PersistenceModule"}]}
                ]
            }
        ]
    })");
    engine::ComponentRegistry components;
    // The component types are registered before the scene is loaded, because the scene file names
    // them as strings.
    zentu::RegisterCoreComponents(components);
    engine::Resources resources(content.Path());
    tests::CoreTestWorld world;
    engine::RegisterTemplateType(resources, world.Scenes(), components);
    engine::RegisterContentScenes(world.Scenes(), resources, components);
    engine::MemoryPreferences store;
    // Bound before LoadNow, so that the module made by the scene is given this store and not
    // another.
    world.Project().Bind<engine::IPreferences>().ToInstance(store);

    engine::Scene* core = world.Scenes().LoadNow(tests::CoreTestWorld::CoreSceneName);
    ASSERT_NE(core, nullptr);
    engine::Container* context = world.ContextOf(*core);
    ASSERT_NE(context, nullptr);
    auto* module = context->TryResolve<zentu::PersistenceModule>();
    ASSERT_NE(module, nullptr);
    // Steps frames so that the module's start can run before WasInitialized is checked.
    world.Step(2);

    EXPECT_TRUE(module->WasInitialized());
    EXPECT_TRUE(module->Save(ChangedSettings()));
    EXPECT_EQ(store.GetString("SettingsRawData"), ChangedSettingsText);
    EXPECT_FALSE(log.HasProblems());
}

TEST_F(PersistenceTest, NothingStoredGivesANewDefaultRecordAndADataObjectStillAnnouncesItsLoad)
{
    ExpectDefaults(Module().Load<SettingsRawData>("NeverWritten"));
    ExpectDefaults(Module().Load<SettingsRawData>());
    // The form without a record type gives the stored text, which is empty for a key that was not
    // written.
    EXPECT_EQ(Module().Load("NeverWritten"), "");

    SettingsData settings;
    int announced = 0;
    // Subscribed before the load, since the announcement is made during it; a count of exactly 1
    // also rules out a double announcement.
    const engine::Subscription subscription = settings.Subscribe([&](const SettingsData&) { ++announced; });
    settings.Load(Module());

    EXPECT_EQ(announced, 1);
    ExpectDefaults(*settings.Raw());
    EXPECT_FALSE(Store().HasKey("SettingsRawData")) << "loading writes nothing";
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(PersistenceTest, TheStoredTextIsGivenAsItStands)
{
    ASSERT_TRUE(Module().Save("Options", ChangedSettings()));

    EXPECT_EQ(Module().Load("Options"), ChangedSettingsText);
}

// The key is "SessionAnalyticsData" alone, without the enclosing SessionAnalytics. Two nested
// records with the same short name would therefore share one entry.
TEST_F(PersistenceTest, ANestedRecordClassIsStoredUnderItsOwnShortName)
{
    SessionAnalytics::SessionAnalyticsData session;
    session.sessionCount = 4;
    session.reportedOnce = {"first_open", "tutorial_done"};
    ASSERT_TRUE(Module().Save(session));
    Restart();

    EXPECT_EQ(Store().GetString("SessionAnalyticsData"),
              R"({"sessionCount":4,"reportedOnce":["first_open","tutorial_done"]})");
    const auto loaded = Module().Load<SessionAnalytics::SessionAnalyticsData>();
    EXPECT_EQ(loaded.sessionCount, 4);
    EXPECT_EQ(loaded.reportedOnce, session.reportedOnce);
}

TEST_F(PersistenceTest, ADataObjectIsFilledInPlaceAndKeepsWhatTheStoredTextDoesNotName)
{
    // The stored text names only the language, so the other members show what a load does with
    // fields it does not find.
    StoreText("SettingsRawData", R"({"language":"de"})");
    SettingsData settings;
    // Gives the data object values that differ from the defaults: a volume of 0.25 that survives
    // the load below shows that the record was not reset to 1.0 first.
    settings.Load(std::make_shared<SettingsRawData>(ChangedSettings()));
    const SettingsRawData* before = settings.Raw().get();

    settings.Load(Module());

    EXPECT_EQ(settings.Raw().get(), before) << "the record is filled in place, not replaced";
    EXPECT_EQ(settings.Raw()->language, "de");
    EXPECT_FLOAT_EQ(settings.Raw()->soundEffectsVolume, 0.25f);
    EXPECT_EQ(settings.Raw()->tutorialSteps.size(), 2U);
    // The same stored text read into a new record gives the default 1.0, because there are no
    // earlier values to keep.
    EXPECT_FLOAT_EQ(Module().Load<SettingsRawData>().soundEffectsVolume, 1.0f)
        << "a typed load starts from a new default record";
}

TEST_F(PersistenceTest, PolymorphicMembersAreStoredWithTheirClassAndComeBackAsThatClass)
{
    BufferedActionsData backlog;
    auto evolve = std::make_unique<EvolveHeroAction>();
    evolve->heroId = "h7";
    evolve->cardsUsed = 10;
    backlog.actions.push_back(std::move(evolve));
    auto nanobot = std::make_unique<UseNanoBotAction>();
    nanobot->nanobotId = "n1";
    backlog.actions.push_back(std::move(nanobot));
    // Its id is left empty to show that an empty member is still written, as "nanobotId":"".
    backlog.current = std::make_unique<UseNanoBotAction>();
    ASSERT_TRUE(Module().Save(backlog));
    Restart();

    // The "type" member comes before the class's own fields and holds the name from the registry,
    // which is how the load knows what to make.
    EXPECT_EQ(Store().GetString("BufferedActionsData"),
              R"({"actions":[{"type":"EvolveHeroAction","heroId":"h7","cardsUsed":10},)"
              R"({"type":"UseNanoBotAction","nanobotId":"n1"}],"current":{"type":"UseNanoBotAction","nanobotId":""}})");
    const auto loaded = Module().Load<BufferedActionsData>();
    ASSERT_EQ(loaded.actions.size(), 2U);
    // The cast succeeds only if the entry came back as its own class and not as the bare base.
    const auto* loadedEvolve = dynamic_cast<const EvolveHeroAction*>(loaded.actions[0].get());
    ASSERT_NE(loadedEvolve, nullptr);
    EXPECT_EQ(loadedEvolve->heroId, "h7");
    EXPECT_EQ(loadedEvolve->cardsUsed, 10);
    const auto* loadedNanobot = dynamic_cast<const UseNanoBotAction*>(loaded.actions[1].get());
    ASSERT_NE(loadedNanobot, nullptr);
    EXPECT_EQ(loadedNanobot->nanobotId, "n1");
    EXPECT_NE(dynamic_cast<const UseNanoBotAction*>(loaded.current.get()), nullptr);
}

TEST_F(PersistenceTest, AStoredClassNameOutsideTheKnownOnesIsDroppedAndNothingIsMadeOfIt)
{
    // Three entries are stored and the middle one names a class the registry does not know, as
    // does "current". Names are looked up in the registry alone, so neither can lead to an object.
    StoreText("BufferedActionsData", R"({"actions":[{"type":"EvolveHeroAction","heroId":"h7","cardsUsed":10},)"
                                     R"({"type":"System.IO.FileInfo","fileName":"/etc/passwd"},)"
                                     R"({"type":"UseNanoBotAction","nanobotId":"n1"}],)"
                                     R"("current":{"type":"FormatDiskAction"}})");

    const auto loaded = Module().Load<BufferedActionsData>();

    ASSERT_EQ(loaded.actions.size(), 2U) << "the known actions stay, in their order";
    EXPECT_NE(dynamic_cast<const EvolveHeroAction*>(loaded.actions[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const UseNanoBotAction*>(loaded.actions[1].get()), nullptr);
    // An unknown class in a list removes the entry, while in a single member it leaves the pointer
    // null.
    EXPECT_EQ(loaded.current, nullptr);
    EXPECT_TRUE(m_Log.ContainsWarning("System.IO.FileInfo"));
    EXPECT_TRUE(m_Log.ContainsWarning("FormatDiskAction"));
}

// Saves under a given name and under the class name, so clearing must reach both. The restart
// shows that the removal was flushed to the file and does not just hold in memory.
TEST_F(PersistenceTest, ClearingAllDataLeavesNothingForTheNextRun)
{
    ASSERT_TRUE(Module().Save(ChangedSettings()));
    ASSERT_TRUE(Module().Save("Options", ChangedSettings()));

    EXPECT_TRUE(Module().ClearAllData());
    Restart();

    EXPECT_FALSE(Store().HasKey("SettingsRawData"));
    EXPECT_FALSE(Store().HasKey("Options"));
    ExpectDefaults(Module().Load<SettingsRawData>());
}

// Stored text that is no readable record, as a damaged disk or an interrupted older write may leave it.
struct UnreadableCase
{
    const char* name;
    const char* text;
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnreadableRecordTest : public PersistenceTest, public ::testing::WithParamInterface<UnreadableCase>
{
protected:
    // The unreadable text is moved from this key to the one below, which is the same name with
    // ".unreadable" added.
    static constexpr const char* Key = "SettingsRawData";
    static constexpr const char* AsideKey = "SettingsRawData.unreadable";

    // Looks at the store only after a restart, so the move must have been flushed by the load
    // itself; nothing else in these tests saves afterwards. Call it after the load under test.
    void ExpectTextKeptAsideForTheNextRun()
    {
        EXPECT_TRUE(m_Log.ContainsError("\"SettingsRawData\" cannot be read")) << "the error names the key";
        Restart();
        EXPECT_EQ(Store().GetString(AsideKey), GetParam().text) << "the unreadable text is kept, flushed";
        EXPECT_FALSE(Store().HasKey(Key)) << "the next run does not meet the same text again";
    }
};

// A typed load has no earlier record to fall back on, so unreadable text gives the defaults.
TEST_P(UnreadableRecordTest, ATypedLoadGivesANewDefaultRecord)
{
    StoreText(Key, GetParam().text);

    ExpectDefaults(Module().Load<SettingsRawData>());

    ExpectTextKeptAsideForTheNextRun();
}

TEST_P(UnreadableRecordTest, ADataObjectKeepsItsRecordAndStillAnnouncesItsLoad)
{
    StoreText(Key, GetParam().text);
    SettingsData settings;
    // The record holds changed values before the failed load, so the check below can tell a record
    // that was kept from one reset to the defaults.
    settings.Load(std::make_shared<SettingsRawData>(ChangedSettings()));
    int announced = 0;
    const engine::Subscription subscription = settings.Subscribe([&](const SettingsData&) { ++announced; });

    settings.Load(Module());

    EXPECT_EQ(announced, 1) << "start-up goes on: the load is announced";
    ExpectChanged(*settings.Raw());
    ExpectTextKeptAsideForTheNextRun();
}

// The first text breaks off inside a member name, after a complete volume of 0.5. The tests expect
// 1.0 or 0.25 afterwards, so a partly read record must not leak through. The last two are valid
// JSON but not objects, and count as unreadable as well.
INSTANTIATE_TEST_SUITE_P(DamagedText, UnreadableRecordTest,
                         ::testing::Values(UnreadableCase{"CutShort", R"({"soundEffectsVolume":0.5,"langu)"},
                                           UnreadableCase{"NotJson", "soundEffectsVolume=0.5"},
                                           UnreadableCase{"AListInsteadOfARecord", "[0.5,\"fr\"]"},
                                           UnreadableCase{"APlainNumber", "0.5"}),
                         [](const ::testing::TestParamInfo<UnreadableCase>& tested) {
                             return std::string(tested.param.name);
                         });

// The first text stays under ".unreadable" and the second goes to ".unreadable.2". StoreText
// restarts the run, so the free name has to be found from what the store holds, not from a count
// kept in memory.
TEST_F(PersistenceTest, ASecondDamagedRecordDoesNotOverwriteTheTextKeptAsideBefore)
{
    StoreText("SettingsRawData", "first damaged text");
    (void)Module().Load<SettingsRawData>();
    ASSERT_TRUE(Module().Save(SettingsRawData()));
    StoreText("SettingsRawData", "second damaged text");
    (void)Module().Load<SettingsRawData>();

    EXPECT_EQ(Store().GetString("SettingsRawData.unreadable"), "first damaged text");
    EXPECT_EQ(Store().GetString("SettingsRawData.unreadable.2"), "second damaged text");
}

// A store whose flush fails, as on a full disk.
class FailedFlushTest : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the scene loads over a working store and the
    // flushes fail from here on.
    FailedFlushTest() { m_Store.SetSaveFails(true); }

    // Dereferences the module without a check, so the tests assert that it is not null before they
    // call this.
    zentu::PersistenceModule& Module() { return *m_Run.Module(); }

    tests::CapturedLog m_Log;
    engine::MemoryPreferences m_Store;
    // Has to stay below m_Store, which it is initialized with; it is also destroyed before the
    // store.
    GameRun m_Run{m_Store};
};

struct FailedSaveCase
{
    const char* name;
    std::function<bool(zentu::PersistenceModule&)> save;
    // Part of the error text the failed save must log, including the key where one record is
    // saved.
    const char* logged;
};

void PrintTo(const FailedSaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedSaveTest : public FailedFlushTest, public ::testing::WithParamInterface<FailedSaveCase>
{
};

// The failure must show in two ways: the caller gets false and the log names what was being
// written.
TEST_P(FailedSaveTest, IsLoggedAndNeverReportedAsDone)
{
    ASSERT_NE(m_Run.Module(), nullptr);

    EXPECT_FALSE(GetParam().save(Module()));

    EXPECT_TRUE(m_Log.ContainsError(GetParam().logged));
}

// The data object in the third case has loaded nothing before its save, and the error still names
// its record's key, "SettingsRawData". Clearing has no single key to name, so its message differs.
INSTANTIATE_TEST_SUITE_P(
    SaveForms, FailedSaveTest,
    ::testing::Values(FailedSaveCase{"UnderAGivenName",
                                     [](zentu::PersistenceModule& m) { return m.Save("Options", ChangedSettings()); },
                                     "could not be flushed after saving \"Options\""},
                      FailedSaveCase{"UnderTheClassName",
                                     [](zentu::PersistenceModule& m) { return m.Save(ChangedSettings()); },
                                     "could not be flushed after saving \"SettingsRawData\""},
                      FailedSaveCase{"ThroughADataObject",
                                     [](zentu::PersistenceModule& m) { return SettingsData().Save(m); },
                                     "could not be flushed after saving \"SettingsRawData\""},
                      FailedSaveCase{"ClearingAllData", [](zentu::PersistenceModule& m) { return m.ClearAllData(); },
                                     "could not be flushed after clearing every entry"}),
    [](const ::testing::TestParamInfo<FailedSaveCase>& tested) { return std::string(tested.param.name); });

TEST_F(FailedFlushTest, AnUnflushedRecordHoldsForTheRunAndIsWrittenByTheNextFlushThatSucceeds)
{
    ASSERT_NE(m_Run.Module(), nullptr);
    ASSERT_FALSE(Module().Save(ChangedSettings()));
    // The failed flush does not take the record back: the store still holds it in memory and the
    // same run reads it.
    ExpectChanged(Module().Load<SettingsRawData>());

    m_Store.SetSaveFails(false);
    // Saves under another name with default values, so the flush it causes is what carries the
    // earlier record along.
    ASSERT_TRUE(Module().Save("Options", SettingsRawData()));
    // Drops whatever has not been flushed. Had the flush written "Options" alone, the load below
    // would find no settings and give the defaults.
    m_Store.DiscardUnsaved();

    ExpectChanged(Module().Load<SettingsRawData>());
}

} // namespace
