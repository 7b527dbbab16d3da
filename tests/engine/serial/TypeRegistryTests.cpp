/*
 * Checks a registry that ties classes to stored names, so that pointers to a base class can be
 * written as JSON and read back as the same derived classes. Most tests share the registry from
 * Actions(), either directly or through the polymorphic fields of Backlog and SharedBatch. On
 * reading, the type member picks the class and that class's own field table reads the rest; an
 * entry whose class cannot be found is dropped with a warning. Two tests build registries of their
 * own to vary the type key and the way names are matched.
 */
#include "engine/serial/TypeRegistry.h"

#include "engine/serial/Records.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using engine::Json;

// A queued progression change, stored until the server has accepted it.
class QueuedAction
{
public:
    // Instances are deleted through pointers to this base, which needs a virtual destructor. It
    // also makes the class polymorphic, as the dynamic_casts in the tests require.
    virtual ~QueuedAction() = default;

    std::string note;

    static void DeclareFields(engine::FieldTable<QueuedAction>& fields) { fields.Add("note", &QueuedAction::note); }
};

class EvolveHero final : public QueuedAction
{
public:
    std::string heroId;
    int cardsUsed = 0;

    static void DeclareFields(engine::FieldTable<EvolveHero>& fields)
    {
        // Comes first so that note is written ahead of heroId, as the expected texts have it.
        fields.AddBase<QueuedAction>();
        fields.Add("heroId", &EvolveHero::heroId).NotEmpty();
        fields.Add("cardsUsed", &EvolveHero::cardsUsed).AtLeast(0);
    }
};

// Does not add the fields of its base, so note is missing from its JSON and only type and
// nanobotId are written.
class UseNanoBot final : public QueuedAction
{
public:
    std::string nanobotId;

    static void DeclareFields(engine::FieldTable<UseNanoBot>& fields)
    {
        fields.Add("nanobotId", &UseNanoBot::nanobotId);
    }
};

// Derived from a registered class but never registered itself.
class Unlisted final : public QueuedAction
{
};

// Built on the first call, so it is ready whenever a DeclareFields needs it, whatever the order of
// static initialisation. The lambda fills the registry before it becomes const, and the returned
// reference stays valid until static objects are destroyed.
const engine::TypeRegistry<QueuedAction>& Actions()
{
    static const engine::TypeRegistry<QueuedAction> registry = [] {
        engine::TypeRegistry<QueuedAction> actions("queued actions");
        // The stored name is independent of the C++ class name. Changing it would make text
        // already written under the old name unknown to the reader.
        actions.Register<EvolveHero>("EvolveHeroAction");
        actions.Register<UseNanoBot>("UseNanoBotAction");
        return actions;
    }();
    return registry;
}

// The unique_ptr members rule out a plain C++ copy, so a backlog is duplicated through the Copy of
// its field table.
struct Backlog
{
    std::vector<std::unique_ptr<QueuedAction>> actions;
    std::unique_ptr<QueuedAction> current;

    static void DeclareFields(engine::FieldTable<Backlog>& fields)
    {
        // The pointers only say QueuedAction, so the field needs the registry to find the real
        // class when it reads, writes or copies.
        fields.Add("actions", &Backlog::actions, Actions());
        fields.Add("current", &Backlog::current, Actions());
    }
};

// A batch whose copies share their actions: the stored backlog and the request in flight hold the same ones.
struct SharedBatch
{
    std::vector<std::shared_ptr<QueuedAction>> actions;

    static void DeclareFields(engine::FieldTable<SharedBatch>& fields)
    {
        fields.Add("actions", &SharedBatch::actions, Actions());
    }
};

TEST(TypeRegistry, SharedListsReadAndWriteLikeOwnedOnesAndCopiesShareTheirEntries)
{
    tests::CapturedLog log;
    // The unknown entry stands in the middle, so dropping it moves the EvolveHero from index 2 to
    // index 1.
    const auto read = engine::ReadRecord<SharedBatch>(
        R"({"actions":[{"type":"UseNanoBotAction","nanobotId":"n1"},{"type":"Wipe"},{"type":"EvolveHeroAction","heroId":"h7"}]})",
        "batch");
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->actions.size(), 2u) << "the unknown entry is dropped";
    EXPECT_TRUE(log.ContainsWarning("unknown type \"Wipe\""));

    const SharedBatch copy = *read;
    // Equal pointers, not merely equal contents: the C++ copy of the batch copies the shared_ptrs.
    EXPECT_EQ(copy.actions[0], read->actions[0]);
    // Members the input lacked are written with their defaults, here an empty note and 0 cards.
    EXPECT_EQ(engine::WriteRecord(copy), R"({"actions":[{"type":"UseNanoBotAction","nanobotId":"n1"},)"
                                         R"({"type":"EvolveHeroAction","note":"","heroId":"h7","cardsUsed":0}]})");
}

TEST(TypeRegistry, CreatesOnlyRegisteredClassesAndRefusesAnyOtherName)
{
    tests::CapturedLog log;

    auto evolve = Actions().Create("EvolveHeroAction");
    // A name that was not registered gives a null pointer and a warning, and no exception.
    auto refused = Actions().Create("System.IO.FileInfo");

    EXPECT_NE(dynamic_cast<EvolveHero*>(evolve.get()), nullptr);
    EXPECT_EQ(refused, nullptr);
    EXPECT_TRUE(log.ContainsWarning("queued actions: unknown type \"System.IO.FileInfo\"; nothing is made"));
    // The name follows the class of the instance and not of the pointer, which is only a
    // QueuedAction. The template form below needs no instance.
    EXPECT_EQ(Actions().NameOf(*evolve), "EvolveHeroAction");
    EXPECT_EQ(Actions().NameOf<UseNanoBot>(), "UseNanoBotAction");
    EXPECT_FALSE(Actions().NameOf(Unlisted{}).has_value()) << "a subclass must not be stored under its base's name";
}

TEST(TypeRegistry, ReadingAListDropsUnknownAndMalformedEntriesAndKeepsTheRestInOrder)
{
    tests::CapturedLog log;
    engine::FieldReadContext context("BufferedActionsData", engine::FieldReadMode::Tolerant);

    // Entries 0 and 4 are good. Entry 1 names an unknown class, entry 2 is a number and entry 3
    // has no type, so the result holds two actions and the one at index 4 ends up at index 1.
    const auto actions = Actions().ReadList(Json::parse(R"([
        {"type": "EvolveHeroAction", "heroId": "h7", "cardsUsed": 10, "note": "first"},
        {"type": "FormatDiskAction", "drive": "C"},
        5,
        {"heroId": "h8"},
        {"type": "UseNanoBotAction", "nanobotId": "n1"}
    ])"),
                                            context, "actions");

    ASSERT_EQ(actions.size(), 2u);
    const auto* evolve = dynamic_cast<const EvolveHero*>(actions[0].get());
    ASSERT_NE(evolve, nullptr);
    EXPECT_EQ(evolve->heroId, "h7");
    EXPECT_EQ(evolve->cardsUsed, 10);
    EXPECT_EQ(evolve->note, "first") << "fields the base class declares are read too";
    const auto* nanobot = dynamic_cast<const UseNanoBot*>(actions[1].get());
    ASSERT_NE(nanobot, nullptr);
    EXPECT_EQ(nanobot->nanobotId, "n1");
    // The warnings count positions in the source list, not in the shortened result.
    EXPECT_TRUE(log.ContainsWarning("actions[1]: unknown type \"FormatDiskAction\""));
    EXPECT_TRUE(log.ContainsWarning("actions[2]: expected an object"));
    EXPECT_TRUE(log.ContainsWarning("actions[3]: the entry has no text \"type\""));
    // One warning for each dropped entry; the drive member of the unknown one adds none of its
    // own.
    EXPECT_EQ(log.Messages(engine::LogLevel::Warning).size(), 3u) << "the type member itself is no unknown key";
}

TEST(TypeRegistry, PolymorphicFieldsWriteTheirClassNameFirstAndReadBackTheSameClasses)
{
    Backlog backlog;
    auto evolve = std::make_unique<EvolveHero>();
    evolve->heroId = "h7";
    evolve->cardsUsed = 10;
    // The move leaves evolve empty, so its fields have to be set before this.
    backlog.actions.push_back(std::move(evolve));
    auto nanobot = std::make_unique<UseNanoBot>();
    nanobot->nanobotId = "n1";
    backlog.actions.push_back(std::move(nanobot));
    // Left with an empty nanobotId to show that empty text is written and not skipped.
    backlog.current = std::make_unique<UseNanoBot>();

    const std::string text = engine::WriteRecord(backlog);
    const auto read = engine::ReadRecord<Backlog>(text, "BufferedActionsData");

    EXPECT_EQ(text, R"({"actions":[{"type":"EvolveHeroAction","note":"","heroId":"h7","cardsUsed":10},)"
                    R"({"type":"UseNanoBotAction","nanobotId":"n1"}],"current":{"type":"UseNanoBotAction",)"
                    R"("nanobotId":""}})");
    ASSERT_TRUE(read.has_value());
    // The instances are separate objects, so writing again and comparing texts is how equality is
    // checked.
    EXPECT_EQ(engine::WriteRecord(*read), text);
}

TEST(TypeRegistry, AnUnregisteredInstanceIsLeftOutOfTheWrittenListWithAnError)
{
    tests::CapturedLog log;
    Backlog backlog;
    // Put first so that the list shows what happens to its place: the next entry moves up, and no
    // null is left behind.
    backlog.actions.push_back(std::make_unique<Unlisted>());
    backlog.actions.push_back(std::make_unique<UseNanoBot>());

    const std::string text = engine::WriteRecord(backlog);

    // A null current has no class to name and is written as plain null.
    EXPECT_EQ(text, R"({"actions":[{"type":"UseNanoBotAction","nanobotId":""}],"current":null})");
    EXPECT_TRUE(log.ContainsError("queued actions: an instance of a class that is not registered"));
}

TEST(TypeRegistry, CopyingAPolymorphicListMakesIndependentInstancesOfTheSameClasses)
{
    Backlog backlog;
    auto evolve = std::make_unique<EvolveHero>();
    evolve->heroId = "h7";
    backlog.actions.push_back(std::move(evolve));
    Backlog copy;

    // The source is known only as a QueuedAction, so the copy must be made from its real class, or
    // heroId would be lost.
    engine::FieldsOf<Backlog>().Copy(backlog, copy, engine::ObjectRemap());

    ASSERT_EQ(copy.actions.size(), 1u);
    EXPECT_NE(copy.actions[0].get(), backlog.actions[0].get());
    const auto* copied = dynamic_cast<const EvolveHero*>(copy.actions[0].get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->heroId, "h7");
}

TEST(TypeRegistry, AnotherTypeKeyNamesTheClassInThatMember)
{
    // Uses $type as the key, where the registry from Actions() was given none and uses type.
    engine::TypeRegistry<QueuedAction> registry("stored actions", "$type");
    registry.Register<UseNanoBot>("UseNanoBotAction");
    UseNanoBot nanobot;
    nanobot.nanobotId = "n2";
    engine::FieldReadContext context("stored", engine::FieldReadMode::Authored);
    tests::CapturedLog log;

    const Json written = registry.WriteEntry(nanobot);
    const auto read = registry.ReadEntry(written, context);

    EXPECT_EQ(written.dump(), R"({"$type":"UseNanoBotAction","nanobotId":"n2"})");
    ASSERT_NE(dynamic_cast<const UseNanoBot*>(read.get()), nullptr);
    // The static_cast relies on the assertion above, which has already proved the class.
    EXPECT_EQ(static_cast<const UseNanoBot&>(*read).nanobotId, "n2");
    // The type key must not be reported as an unknown member, even under its other name.
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
}

TEST(TypeRegistry, ClassPartMatchingTakesAnyQualifierButOnlyTheRegisteredClass)
{
    // With ClassPart only the text before the comma decides, so the qualifier after it may differ
    // or be absent.
    engine::TypeRegistry<QueuedAction> registry("spawn point configurations", "$type",
                                                engine::TypeNameMatch::ClassPart);
    registry.Register<UseNanoBot>("Zentu.SpawnPointConfig, Zentu");
    UseNanoBot nanobot;
    nanobot.nanobotId = "n3";
    tests::CapturedLog log;
    engine::FieldReadContext context("Game/MapConfigs/m1", engine::FieldReadMode::Authored);

    const Json written = registry.WriteEntry(nanobot);
    // Entries a and b match with another qualifier and with none. Entry c has one letter more,
    // which shows that a common beginning is not enough; d is another class, and e has nothing
    // before its comma.
    const auto read = registry.ReadList(Json::parse(R"([
        {"$type": "Zentu.SpawnPointConfig, Assembly-CSharp", "nanobotId": "a"},
        {"$type": "Zentu.SpawnPointConfig", "nanobotId": "b"},
        {"$type": "Zentu.SpawnPointConfigX, Zentu", "nanobotId": "c"},
        {"$type": "System.Diagnostics.Process, System", "nanobotId": "d"},
        {"$type": ", Zentu", "nanobotId": "e"}
    ])"),
                                        context, "spawnPointsConf");

    // Writing uses the full registered name, qualifier included.
    EXPECT_EQ(written.dump(), R"({"$type":"Zentu.SpawnPointConfig, Zentu","nanobotId":"n3"})");
    ASSERT_EQ(read.size(), 2u);
    // UseNanoBot is the only class registered here, so any entry that was read can be cast to it.
    EXPECT_EQ(static_cast<const UseNanoBot&>(*read[0]).nanobotId, "a");
    EXPECT_EQ(static_cast<const UseNanoBot&>(*read[1]).nanobotId, "b");
    EXPECT_TRUE(registry.Contains("Zentu.SpawnPointConfig, Other"));
    EXPECT_FALSE(registry.Contains("Zentu.SpawnPointConfigX"));
    EXPECT_TRUE(log.ContainsWarning("spawnPointsConf[2]: unknown type \"Zentu.SpawnPointConfigX, Zentu\""));
    EXPECT_TRUE(log.ContainsWarning("spawnPointsConf[3]: unknown type"));
    EXPECT_TRUE(log.ContainsWarning("spawnPointsConf[4]: unknown type"));
}

} // namespace
