/*
 * Checks how references to objects, components and assets pass through a field table when a
 * component is read, resolved, written and copied. Reading only records the object ids in the
 * FieldReadContext; ResolveReferences later looks them up in an IdTable and fills the handles, so
 * objects may be created in between. Assets are different and load during the read itself. Writing
 * turns handles back into ids through the same table, and copying redirects them with an
 * ObjectRemap. The fixture shares one scene, id table and context, while the copy and asset tests
 * build their own.
 */
#include "engine/serial/FieldTable.h"

#include "engine/content/Resources.h"
#include "engine/content/TextAsset.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace
{

using engine::Json;

// Holds no state; it exists so that a handle to a component type has something to find, or to
// miss, on the object an id names.
class Armor final : public engine::Component
{
    ENGINE_TYPE(Armor)
};

// Used as a list element, so its reference sits two levels down, inside a struct inside a vector.
struct Patrol
{
    engine::Handle<engine::GameObject> post;
    float waitSeconds = 1.0f;

    static void DeclareFields(engine::FieldTable<Patrol>& fields)
    {
        fields.Add("post", &Patrol::post);
        fields.Add("waitSeconds", &Patrol::waitSeconds);
    }
};

// Aims at a target inside its own template and patrols between authored waypoints.
class Turret final : public engine::Component
{
    ENGINE_TYPE(Turret)

public:
    engine::Handle<Armor> lockedTarget; // required
    engine::Handle<engine::GameObject> lookAt;
    std::vector<engine::Handle<engine::GameObject>> waypoints;
    std::vector<Patrol> patrols;
    // Shared ownership: a copied turret points at the same loaded asset rather than a second one.
    std::shared_ptr<engine::TextAsset> briefing;

    // The order of these calls is the order of members in the written JSON, which
    // WrittenReferencesNameTheIdsOfTheirObjects compares as exact text.
    static void DeclareFields(engine::FieldTable<Turret>& fields)
    {
        // Required changes what a failure costs: a missing, null or unresolvable target disables
        // the whole component, whereas an unresolved lookAt only logs a warning.
        fields.Add("lockedTarget", &Turret::lockedTarget).Required();
        fields.Add("lookAt", &Turret::lookAt);
        fields.Add("waypoints", &Turret::waypoints);
        fields.Add("patrols", &Turret::patrols);
        fields.Add("briefing", &Turret::briefing);
    }
};

// The ids of one file's objects, as the template reader keeps them.
class IdTable final : public engine::IObjectReferences
{
public:
    // Adding an id a second time replaces the object it named before.
    void Add(std::string id, engine::GameObject& object) { m_Objects[std::move(id)] = &object; }

    // An unknown id gives null, which the context reports as a warning that no object has that id.
    [[nodiscard]] engine::GameObject* FindObject(std::string_view id) const override
    {
        const auto found = m_Objects.find(std::string(id));
        return found != m_Objects.end() ? found->second : nullptr;
    }
    // Searches by address, since the map is keyed by id. An object added under two ids gets the
    // one that sorts first, and an object that was never added gives nullopt, which is written as
    // null.
    [[nodiscard]] std::optional<std::string> IdOf(const engine::GameObject& object) const override
    {
        for (const auto& [id, candidate] : m_Objects)
        {
            if (candidate == &object)
                return id;
        }
        return std::nullopt;
    }

private:
    // Does not own the objects, so they must outlive any lookup that returns them.
    std::map<std::string, engine::GameObject*, std::less<>> m_Objects;
};

class FieldReferenceTest : public ::testing::Test
{
protected:
    // Reads fields into a newly spawned turret but leaves its references pending, so the test
    // decides when to call ResolveReferences. The object path supplies the "Turret: " part of the
    // warnings. The component is set only during the read, yet a failure found later still
    // disables this turret, so it has to be set before Read.
    Turret& ReadTurret(const char* fields)
    {
        auto& turret = m_Scene.Spawn("Turret").AddComponent<Turret>();
        m_Context.SetObjectPath("Turret");
        m_Context.SetComponent(&turret);
        engine::FieldsOf<Turret>().Read(turret, Json::parse(fields), m_Context);
        m_Context.SetComponent(nullptr);
        return turret;
    }

    tests::TestScene m_Scene;
    IdTable m_Ids;
    // Declared last and so destroyed first, while the id table and scene it refers to still exist.
    // The null stands in the place of the resources, which is enough here because the fixture's
    // tests name no asset.
    engine::FieldReadContext m_Context{"Game/Defences/Turret.json", engine::FieldReadMode::Authored, nullptr, &m_Ids};
};

TEST_F(FieldReferenceTest, ReferencesResolveOnceTheWholeTreeExists)
{
    tests::CapturedLog log;
    // None of these ids exists yet. Repeated ids check that each use is filled separately, and
    // five patrols check that the reference in the first one still lands correctly after more
    // elements have joined the vector, which may move its contents as it grows.
    Turret& turret = ReadTurret(R"({"lockedTarget": "tank", "lookAt": "hill", "waypoints": ["a", "b", "a"],
        "patrols": [{"post": "a", "waitSeconds": 2}, {"post": "b"}, {}, {"post": "b"}, {"post": "a"}]})");
    EXPECT_FALSE(turret.lockedTarget) << "resolved before the objects existed";

    auto& tank = m_Scene.Spawn("Tank");
    auto& armor = tank.AddComponent<Armor>();
    auto& hill = m_Scene.Spawn("Hill");
    auto& a = m_Scene.Spawn("A");
    auto& b = m_Scene.Spawn("B");
    m_Ids.Add("tank", tank);
    m_Ids.Add("hill", hill);
    m_Ids.Add("a", a);
    m_Ids.Add("b", b);
    m_Context.ResolveReferences();

    // The id names the tank object; the handle's type selects the Armor on it.
    EXPECT_EQ(turret.lockedTarget.Get(), &armor) << "a component reference takes that kind of component on the object";
    EXPECT_EQ(turret.lookAt.Get(), &hill);
    ASSERT_EQ(turret.waypoints.size(), 3u);
    EXPECT_EQ(turret.waypoints[0].Get(), &a);
    EXPECT_EQ(turret.waypoints[1].Get(), &b);
    EXPECT_EQ(turret.waypoints[2].Get(), &a);
    ASSERT_EQ(turret.patrols.size(), 5u);
    EXPECT_EQ(turret.patrols[0].post.Get(), &a) << "a reference inside a list of structs";
    EXPECT_EQ(turret.patrols[0].waitSeconds, 2.0f);
    EXPECT_EQ(turret.patrols[1].post.Get(), &b);
    // The third patrol was written as an empty object, so its post stays empty, and being optional
    // it causes no warning.
    EXPECT_FALSE(turret.patrols[2].post);
    EXPECT_EQ(turret.patrols[4].post.Get(), &a);
    EXPECT_TRUE(turret.Enabled());
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
    // Resolving also empties the pending list, so a second call would have nothing left to fill.
    EXPECT_EQ(m_Context.PendingReferenceCount(), 0u);
}

TEST_F(FieldReferenceTest, UnresolvedOptionalReferenceWarnsAndLeavesTheComponentEnabled)
{
    tests::CapturedLog log;
    auto& tank = m_Scene.Spawn("Tank");
    tank.AddComponent<Armor>();
    m_Ids.Add("tank", tank);
    // The required target is valid here, so the turret could only be disabled because of lookAt.
    Turret& turret = ReadTurret(R"({"lockedTarget": "tank", "lookAt": "nowhere"})");

    m_Context.ResolveReferences();

    EXPECT_FALSE(turret.lookAt);
    EXPECT_TRUE(turret.Enabled());
    EXPECT_TRUE(log.ContainsWarning("Game/Defences/Turret.json: Turret: lookAt: no object has the id \"nowhere\""));
}

struct RequiredCase
{
    const char* name;
    const char* fields;
    // The part of the message that follows the object path and field name.
    const char* warning;
};

void PrintTo(const RequiredCase& requiredCase, std::ostream* out)
{
    *out << requiredCase.name;
}

class RequiredReferenceTest : public FieldReferenceTest, public ::testing::WithParamInterface<RequiredCase>
{
};

TEST_P(RequiredReferenceTest, MissingRequiredReferenceWarnsAndDisablesTheComponent)
{
    const RequiredCase& requiredCase = GetParam();
    tests::CapturedLog log;
    // Hill is registered but carries no Armor. That lets lookAt resolve in the Absent case and
    // gives ObjectWithoutThatComponent an id that is found but has the wrong contents.
    m_Ids.Add("hill", m_Scene.Spawn("Hill"));
    Turret& turret = ReadTurret(requiredCase.fields);

    m_Context.ResolveReferences();

    EXPECT_FALSE(turret.Enabled());
    EXPECT_FALSE(turret.lockedTarget);
    EXPECT_TRUE(log.ContainsWarning(std::string("Turret: lockedTarget: ") + requiredCase.warning))
        << (log.Messages(engine::LogLevel::Warning).empty() ? "no warning"
                                                            : log.Messages(engine::LogLevel::Warning)[0]);
    EXPECT_TRUE(log.ContainsWarning("the component is disabled"));
}

// The cases cover a value that is absent, null or of the wrong type, and ids that look right but
// fail on lookup, either because no object has them or because the object lacks the component. All
// must end the same way, with an empty handle and a disabled turret.
INSTANTIATE_TEST_SUITE_P(
    Turret, RequiredReferenceTest,
    ::testing::Values(RequiredCase{"Absent", R"({"lookAt": "hill"})", "required value is missing"},
                      RequiredCase{"Null", R"({"lockedTarget": null})", "required value is null"},
                      RequiredCase{"UnknownId", R"({"lockedTarget": "ghost"})", "no object has the id \"ghost\""},
                      RequiredCase{"ObjectWithoutThatComponent", R"({"lockedTarget": "hill"})",
                                   "object \"hill\" has no Armor"},
                      RequiredCase{"NotAnId", R"({"lockedTarget": 4})", "bad value 4"}),
    [](const ::testing::TestParamInfo<RequiredCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(FieldReferenceTest, ReferencesOfAComponentDestroyedBeforeResolvingAreDropped)
{
    // Both references name a tank that will exist and have Armor, so the missing turret is the
    // only reason to drop them.
    Turret& turret = ReadTurret(R"({"lockedTarget": "tank", "waypoints": ["tank"]})");
    auto& tank = m_Scene.Spawn("Tank");
    tank.AddComponent<Armor>();
    m_Ids.Add("tank", tank);
    turret.Destroy();
    // The step lets the scene carry out the destruction. From here on the turret reference must
    // not be used, which is why only the pending count is checked.
    m_Scene.Step();

    m_Context.ResolveReferences();

    EXPECT_EQ(m_Context.PendingReferenceCount(), 0u);
}

TEST_F(FieldReferenceTest, WrittenReferencesNameTheIdsOfTheirObjects)
{
    auto& tank = m_Scene.Spawn("Tank");
    tank.AddComponent<Armor>();
    m_Ids.Add("tank", tank);
    auto& unnamed = m_Scene.Spawn("Unnamed");
    Turret& turret = ReadTurret(R"({"lockedTarget": "tank", "waypoints": ["tank"]})");
    m_Context.ResolveReferences();
    // Points at an object the id table does not know, so there is no id to write and the expected
    // text has null for lookAt.
    turret.lookAt = engine::Handle<engine::GameObject>(unnamed);

    // Empty members are written too: the list of patrols as [] and the unset asset as null.
    EXPECT_EQ(engine::FieldsOf<Turret>().Write(turret, &m_Ids).dump(),
              R"({"lockedTarget":"tank","lookAt":null,"waypoints":["tank"],"patrols":[],"briefing":null})");
}

TEST(FieldReferenceCopy, ReferencesIntoTheClonedTreeFollowTheCopyAndOthersStay)
{
    tests::TestScene scene;
    auto& hill = scene.Spawn("Hill");
    auto& original = scene.Spawn("Turret");
    auto& originalBarrel = original.CreateChild("Barrel");
    auto& originalArmor = originalBarrel.AddComponent<Armor>();
    auto& source = original.AddComponent<Turret>();
    source.lockedTarget = engine::Handle<Armor>(originalArmor);
    source.lookAt = engine::Handle<engine::GameObject>(hill);
    source.waypoints = {engine::Handle<engine::GameObject>(originalBarrel), engine::Handle<engine::GameObject>(hill)};

    // The copied tree is built by hand, with a barrel and Armor matching the original's, so that
    // the remap alone decides where each handle goes.
    auto& clone = scene.Spawn("Turret (copy)");
    auto& cloneBarrel = clone.CreateChild("Barrel");
    auto& cloneArmor = cloneBarrel.AddComponent<Armor>();
    auto& copy = clone.AddComponent<Turret>();
    // Pairs each original with its copy. Hill is deliberately in no pair, as it lies outside the
    // cloned tree.
    engine::ObjectRemap remap;
    remap.Add(original, clone);
    remap.Add(originalBarrel, cloneBarrel);
    remap.Add(originalArmor, cloneArmor);

    engine::FieldsOf<Turret>().Copy(source, copy, remap);

    EXPECT_EQ(copy.lockedTarget.Get(), &cloneArmor) << "a component follows its recorded copy";
    EXPECT_EQ(copy.lookAt.Get(), &hill) << "an object outside the cloned tree stays the same";
    ASSERT_EQ(copy.waypoints.size(), 2u);
    EXPECT_EQ(copy.waypoints[0].Get(), &cloneBarrel);
    EXPECT_EQ(copy.waypoints[1].Get(), &hill);
    EXPECT_EQ(source.lockedTarget.Get(), &originalArmor) << "the original changed";

    // Same objects, but without the Armor pair. The barrel that owns the original Armor is still
    // recorded as cloned, which separates this from Hill: the handle becomes null instead of
    // keeping the original or picking the Armor found on the cloned barrel.
    engine::ObjectRemap armorLeftOut;
    armorLeftOut.Add(original, clone);
    armorLeftOut.Add(originalBarrel, cloneBarrel);
    engine::FieldsOf<Turret>().Copy(source, copy, armorLeftOut);
    EXPECT_EQ(copy.lockedTarget.Get(), nullptr)
        << "a component of a cloned object that was left out of the copy is neither guessed at nor shared";
}

TEST(FieldAssetReference, AssetsLoadByPathAreSharedWhenCopiedAndWrittenAsTheirPath)
{
    tests::CapturedLog log;
    tests::TempDir content;
    content.WriteFile("Texts/Briefing.txt", "Hold the line.");
    engine::Resources resources(content.Path());
    tests::TestScene scene;
    IdTable ids;
    auto& tank = scene.Spawn("Tank");
    tank.AddComponent<Armor>();
    ids.Add("tank", tank);
    auto& turret = scene.Spawn("Turret").AddComponent<Turret>();
    engine::FieldReadContext context("Turret.json", engine::FieldReadMode::Authored, &resources, &ids);

    // The asset path has no file extension, although the file on disk is Briefing.txt, and the
    // same short path is expected when the turret is written.
    engine::FieldsOf<Turret>().Read(turret, Json::parse(R"({"lockedTarget": "tank", "briefing": "Texts/Briefing"})"),
                                    context);
    context.ResolveReferences();

    ASSERT_TRUE(turret.briefing);
    EXPECT_EQ(turret.briefing->Text(), "Hold the line.");
    EXPECT_EQ(engine::FieldsOf<Turret>().Write(turret, &ids)["briefing"], "Texts/Briefing");
    auto& copy = scene.Spawn("Copy").AddComponent<Turret>();
    // An empty remap is enough for the asset. Comparing the shared pointers below shows that both
    // turrets hold one and the same object, not equal text.
    engine::FieldsOf<Turret>().Copy(turret, copy, engine::ObjectRemap());
    EXPECT_EQ(copy.briefing, turret.briefing);
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
}

TEST(FieldAssetReference, AssetThatCannotBeLoadedWarnsAndKeepsTheDefault)
{
    tests::CapturedLog log;
    tests::TempDir content;
    engine::Resources resources(content.Path());
    Turret turret;
    // No id table is passed, and no object path is set, so the warning goes straight from the file
    // label to the field name.
    engine::FieldReadContext context("Turret.json", engine::FieldReadMode::Authored, &resources);

    // The warning is expected without any call to ResolveReferences, because assets are loaded
    // while reading. The null target is irrelevant to the checks, which look only at the briefing.
    engine::FieldsOf<Turret>().Read(turret, Json::parse(R"({"lockedTarget": null, "briefing": "Texts/Missing"})"),
                                    context);

    EXPECT_FALSE(turret.briefing);
    EXPECT_TRUE(log.ContainsWarning("Turret.json: briefing: bad value \"Texts/Missing\": could not be loaded as "
                                    "TextAsset"));
}

} // namespace
