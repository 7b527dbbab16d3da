/*
 * Checks templates, which are object trees read from JSON and kept by the resources without ever
 * running. A load builds the tree in the holder scene of the world its loader was registered with,
 * copies nested templates into it, resolves ids to handles and logs what it had to skip. The tests
 * read that tree directly, feed it broken, looping and very deep files, and follow its lifetime:
 * released early, outliving its world, or built again for the next one. A Resources object needs
 * its types registered first, and again when the world is replaced.
 */
#include "engine/content/Template.h"

#include "engine/content/DataAsset.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateLoader.h"
#include "engine/content/TemplateReader.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneManager.h"

#include "tests/engine/content/ResourcesTestContent.h"
#include "tests/engine/content/TemplateTestTypes.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using tests::Flash;
using tests::Magazine;
using tests::Sight;

// Every component of the tree, walk order.
std::vector<tests::Noted*> NotedIn(const engine::GameObject& root)
{
    // The pointers are borrowed from the tree and hold only as long as its objects live.
    std::vector<tests::Noted*> found;
    root.GetComponentsInChildren(found, true);
    return found;
}

// Fails as it is made, as a component whose constructor cannot get what it needs would.
class Jammed final : public engine::Component
{
    ENGINE_TYPE(Jammed)

public:
    // Throws before the component exists, which interrupts the load while part of the tree is
    // already built.
    Jammed() { throw std::runtime_error("the mechanism is jammed"); }
};

// A hero's kit as the game keeps it: a data asset naming the template of the hero's weapon.
class Loadout final : public engine::Asset
{
    ENGINE_TYPE(Loadout)

public:
    // Shares ownership of the template, so a held loadout keeps that template object alive even
    // after its tree has gone with its world.
    std::shared_ptr<engine::Template> weapon;

    static void DeclareFields(engine::FieldTable<Loadout>& fields) { fields.Add("weapon", &Loadout::weapon); }
};

// Gives each test a world, the weapon components and resources on the fixture folder. No container
// takes part, so the components are never injected and their created and enabled counts are what
// the tests go by.
class TemplateTest : public ::testing::Test
{
protected:
    TemplateTest() { Register(m_Resources); }

    // Ties the template type to the world m_Scene holds at this moment. Tests call it for the
    // resources they open themselves, and once more after putting another world in place.
    void Register(engine::Resources& resources)
    {
        engine::RegisterDataAsset<tests::WeaponConfig>(resources);
        engine::RegisterTemplateType(resources, m_Scene->GetWorld().Scenes(), m_Registry);
    }

    tests::CapturedLog m_Log;
    engine::ComponentRegistry m_Registry = tests::WeaponComponents();
    // Held by pointer so that a test can end the world, or replace it, while templates are still
    // held.
    std::unique_ptr<tests::TestScene> m_Scene = std::make_unique<tests::TestScene>();
    // Declared last and so destroyed first: in a test that leaves m_Scene alone, cached templates
    // are given up while their world still exists.
    engine::Resources m_Resources{tests::TemplateFixtures()};
};

TEST_F(TemplateTest, ComponentsOfATemplateAreReadWithoutInstantiatingAndNeverRun)
{
    const auto rifle = m_Resources.Load<engine::Template>("Game/Weapons/Rifle");
    ASSERT_NE(rifle, nullptr);
    const engine::GameObject* root = rifle->Root();
    ASSERT_NE(root, nullptr);

    const Magazine* magazine = root->GetComponent<Magazine>();
    ASSERT_NE(magazine, nullptr);
    EXPECT_EQ(magazine->clipSize, 12);
    EXPECT_EQ(root->Tag(), "Weapon");
    EXPECT_EQ(root->Layer(), 5);
    ASSERT_NE(magazine->muzzle.Get(), nullptr);
    EXPECT_EQ(magazine->muzzle->Name(), "Muzzle");
    EXPECT_EQ(magazine->muzzle->Parent(), root);
    ASSERT_NE(magazine->config, nullptr);
    EXPECT_EQ(magazine->config, m_Resources.Load<tests::WeaponConfig>("Configs/RifleConfig"));
    EXPECT_EQ(magazine->config->damage, 25);

    // Steps a few frames, so that a callback put off until the next frame would show in the counts
    // as well.
    m_Scene->Step(3);
    for (const tests::Noted* component : NotedIn(*root))
    {
        SCOPED_TRACE(std::string(component->TypeName()));
        EXPECT_EQ(component->created, 0) << "a template's component ran a callback";
        EXPECT_EQ(component->enabled, 0);
    }
    EXPECT_FALSE(root->ActiveInHierarchy());
    EXPECT_FALSE(m_Log.HasProblems());
    EXPECT_TRUE(m_Log.Messages(engine::LogLevel::Warning).empty());
}

TEST_F(TemplateTest, NestedTemplateIsCopiedWithTheEntrysOwnPoseAndId)
{
    const auto rifle = m_Resources.Load<engine::Template>("Game/Weapons/Rifle");
    ASSERT_NE(rifle, nullptr);
    const engine::GameObject& root = *rifle->Root();
    ASSERT_EQ(root.ChildCount(), 2u);

    // The second child is the nested template; the first is the muzzle.
    const engine::GameObject& scope = root.Child(1);
    EXPECT_EQ(scope.Name(), "Scope") << "a nested copy is named as the template's root unless the entry names it";
    EXPECT_EQ(scope.GetTransform().LocalPosition(), glm::vec3(0.0f, 0.1f, 0.2f));
    const Sight* sight = scope.GetComponent<Sight>();
    ASSERT_NE(sight, nullptr);
    EXPECT_FLOAT_EQ(sight->zoom, 4.0f);
    ASSERT_EQ(scope.ChildCount(), 1u);
    EXPECT_NEAR(scope.Child(0).GetTransform().LocalEulerAngles().y, 90.0f, 1e-3f);

    // The field is a handle to a Sight, while the id in the file names an object. It therefore has
    // to end at the Sight component on the nested copy's root.
    EXPECT_EQ(root.GetComponent<Magazine>()->sight.Get(), sight) << "the outer file's id names the nested root";
    const auto scopeTemplate = m_Resources.Load<engine::Template>("Game/Weapons/Scope");
    ASSERT_NE(scopeTemplate, nullptr);
    // Were the two the same object, whatever is set for this entry, such as its pose, would change
    // the Scope template for its other users.
    EXPECT_NE(scopeTemplate->Root(), &scope) << "the nested entry is a copy, not the template's own tree";
}

TEST_F(TemplateTest, UnknownComponentTypeAndBadValuesAreReportedWhileTheRestLoads)
{
    const auto sloppy = m_Resources.Load<engine::Template>("Game/Weapons/Sloppy");
    ASSERT_NE(sloppy, nullptr);
    const engine::GameObject& root = *sloppy->Root();

    // Warnings give the file, then the path of the object in its tree, then the member, as in
    // "Sloppy/Barrel: layer" further down.
    EXPECT_TRUE(m_Log.ContainsWarning("Game/Weapons/Sloppy.json: Sloppy: type: unknown component type 'Laser'"));
    EXPECT_EQ(root.ComponentCount(), 2u) << "the unknown component is skipped, the others stay";
    const Magazine* magazine = root.GetComponent<Magazine>();
    ASSERT_NE(magazine, nullptr);
    // The minimum of 1 comes from the field's declaration. A value below it is dropped and not
    // raised to 1, so the member's initial 30 remains.
    EXPECT_EQ(magazine->clipSize, 30) << "a clip size below 1 keeps the default";
    EXPECT_TRUE(m_Log.ContainsWarning("clipSize"));
    ASSERT_NE(root.GetComponent<Flash>(), nullptr);
    EXPECT_FLOAT_EQ(root.GetComponent<Flash>()->seconds, 0.2f);

    ASSERT_EQ(root.ChildCount(), 1u);
    EXPECT_EQ(root.Child(0).Layer(), 0);
    EXPECT_TRUE(m_Log.ContainsWarning("Sloppy/Barrel: colour"));
    EXPECT_TRUE(m_Log.ContainsWarning("Sloppy/Barrel: layer"));
}

TEST_F(TemplateTest, MissingRequiredReferenceDisablesItsComponentOnly)
{
    struct Case
    {
        const char* name;
        const char* muzzleMember; // the "muzzle" member as written, or empty for none
        bool staysEnabled;
    };
    // The only id in the file written below is "tip", so "barrel" names nothing. Leaving the
    // member out, null and an unknown id all have to end the same way.
    const Case cases[] = {
        {"Resolves", R"("muzzle": "tip")", true},
        {"Missing", "", false},
        {"Null", R"("muzzle": null)", false},
        {"UnknownId", R"("muzzle": "barrel")", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The last check of each case also expects the warning to be absent, so nothing from an
        // earlier case may remain.
        m_Log.Clear();
        tests::ResourcesTestContent content;
        // Brings its own comma, so the fields read {"clipSize": 8, "muzzle": "tip"} in the first
        // case and {"clipSize": 8} when the member is left out.
        const std::string muzzle = *c.muzzleMember != '\0' ? std::string(", ") + c.muzzleMember : "";
        // The id "tip" belongs to a child written after the component that refers to it, so the
        // first case also needs a reference to something further down the file to work.
        content.Write("Gun.json", R"({"assetType": "Template", "root": {"name": "Gun", "components": [
            {"type": "Magazine", "fields": {"clipSize": 8)" +
                                      muzzle + R"(}}, {"type": "Flash"}],
            "children": [{"name": "Tip", "id": "tip"}]}})");
        engine::Resources resources(content.Root());
        Register(resources);

        const auto gun = resources.Load<engine::Template>("Gun");
        ASSERT_NE(gun, nullptr);
        const Magazine& magazine = *gun->Root()->GetComponent<Magazine>();
        EXPECT_EQ(magazine.Enabled(), c.staysEnabled);
        EXPECT_EQ(magazine.clipSize, 8) << "the other fields are read whatever happens to the reference";
        EXPECT_TRUE(gun->Root()->GetComponent<Flash>()->Enabled()) << "only the component with the reference goes";
        EXPECT_EQ(m_Log.ContainsWarning("Gun.json: Gun: muzzle"), !c.staysEnabled);
    }
}

TEST_F(TemplateTest, TemplateThatContainsItselfLoadsWithoutTheLoop)
{
    tests::ResourcesTestContent content;
    // The child asks for the very template that is still being loaded. That inner load has to
    // fail, which costs the entry its object and leaves Loop itself with no children.
    content.Write("Loop.json", R"({"assetType": "Template", "root": {"name": "Loop", "components": [{"type": "Sight"}],
        "children": [{"template": "Loop", "name": "Again"}]}})");
    engine::Resources resources(content.Root());
    Register(resources);

    const auto loop = resources.Load<engine::Template>("Loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Root()->ChildCount(), 0u);
    EXPECT_TRUE(m_Log.ContainsWarning("Loop.json: Loop/Again: template: template 'Loop' could not be loaded"));
}

TEST_F(TemplateTest, ObjectsNestedTooDeeplyAreCutOffInsteadOfExhaustingTheStack)
{
    constexpr int Levels = 1000;
    std::string tree;
    // Each pass opens one object and its list of children, and the loop after the leaf closes
    // them. One level would give {"name": "Node", "children": [{"name": "Leaf"}]}.
    for (int i = 0; i < Levels; ++i)
        tree += R"({"name": "Node", "children": [)";
    tree += R"({"name": "Leaf"})";
    for (int i = 0; i < Levels; ++i)
        tree += "]}";
    tests::ResourcesTestContent content;
    content.Write("Deep.json", R"({"assetType": "Template", "root": )" + tree + "}");
    engine::Resources resources(content.Root());
    Register(resources);

    const auto deep = resources.Load<engine::Template>("Deep");
    ASSERT_NE(deep, nullptr);
    int depth = 0;
    // Counts the steps from parent to first child and not the objects: a chain of three objects
    // gives 2. A tree cut at MaxDepth objects therefore gives MaxDepth - 1.
    for (const engine::GameObject* node = deep->Root(); node->ChildCount() > 0; node = &node->Child(0))
        ++depth;
    EXPECT_EQ(depth, engine::TemplateReader::MaxDepth - 1);
    EXPECT_TRUE(m_Log.ContainsWarning("nest deeper than"));
}

TEST_F(TemplateTest, ComponentThatFailsAsItIsMadeFailsTheLoadAndLeavesNothingHeld)
{
    // Has to come before Register and the load, so that the type name in the file is known and its
    // constructor really runs.
    m_Registry.Register<Jammed>();
    tests::ResourcesTestContent content;
    // The Scope entry stands before the jammed one, so the nested template has been loaded by the
    // time the failure comes.
    content.Write("Jam.json", R"({"assetType": "Template", "root": {"name": "Jam", "children": [
        {"template": "Game/Weapons/Scope"}, {"name": "Bolt", "components": [{"type": "Jammed"}]}]}})");
    content.Write("Game/Weapons/Scope.json", R"({"assetType": "Template", "root": {"name": "Scope"}})");
    engine::Resources resources(content.Root());
    Register(resources);

    EXPECT_EQ(resources.Load<engine::Template>("Jam"), nullptr);
    EXPECT_TRUE(m_Log.ContainsError("the mechanism is jammed"));
    const auto scope = resources.Load<engine::Template>("Game/Weapons/Scope");
    ASSERT_NE(scope, nullptr);
    EXPECT_NE(scope->Root(), nullptr) << "a nested template loaded on the way keeps its tree";
    // Two roots here would mean that the half-built tree of Jam was left behind in the holder
    // scene.
    EXPECT_EQ(m_Scene->GetWorld().Scenes().HolderScene().RootCount(), 1u) << "only the nested template is held";
}

TEST_F(TemplateTest, TemplateThatCannotBeBuiltFailsWithOneErrorNamingItsPathAndType)
{
    struct Case
    {
        const char* name;
        const char* file;
        const char* reason;
    };
    // The first file has "roots" where "root" is needed. The second has a root, but it copies a
    // template that does not exist, so no object comes of it.
    const Case cases[] = {
        {"NoRoot", R"({"assetType": "Template", "roots": []})", "a template needs a \"root\" object entry"},
        {"RootCopiesAMissingTemplate", R"({"assetType": "Template", "root": {"template": "Nowhere"}})",
         "its root entry makes no object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tests::ResourcesTestContent content;
        content.Write("Gun.json", c.file);
        engine::Resources resources(content.Root());
        Register(resources);
        m_Log.Clear();

        EXPECT_EQ(resources.Load<engine::Template>("Gun"), nullptr);

        int aboutGun = 0;
        for (const std::string& error : m_Log.Messages(engine::LogLevel::Error))
        {
            // The missing nested template may log an error of its own; only lines that name 'Gun'
            // count towards the one expected.
            if (error.find("'Gun'") == std::string::npos)
                continue;
            ++aboutGun;
            EXPECT_NE(error.find("Asset 'Gun' cannot be loaded as Template: "), std::string::npos) << error;
            EXPECT_NE(error.find("Gun.json"), std::string::npos) << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
        EXPECT_EQ(aboutGun, 1);
    }
}

TEST_F(TemplateTest, HeldTemplateTreeCannotBeMovedIntoAPlayingScene)
{
    const auto rifle = m_Resources.Load<engine::Template>("Game/Weapons/Rifle");
    ASSERT_NE(rifle, nullptr);
    // Its components are handed out for reading; from one of them the tree itself can be reached.
    engine::GameObject& root = rifle->Root()->GetComponent<Magazine>()->Owner();

    // Moving the tree to a scene that plays would set its callbacks off and take it away from the
    // template, so the call has to refuse and leave everything as it was.
    EXPECT_FALSE(m_Scene->GetWorld().Scenes().KeepAcrossUnloads(root));

    EXPECT_EQ(rifle->Root(), &root);
    EXPECT_FALSE(root.ActiveInHierarchy());
    for (const tests::Noted* component : NotedIn(root))
        EXPECT_EQ(component->created, 0) << component->TypeName() << " of a template ran a callback";
}

TEST_F(TemplateTest, ReleasingATemplateFreesItsObjectsAtOnce)
{
    auto rifle = m_Resources.Load<engine::Template>("Game/Weapons/Rifle");
    ASSERT_NE(rifle, nullptr);
    // Handles do not keep their object alive but can tell that it is gone, which a plain pointer
    // could not. The const_cast is needed because the handle's type is not const and Root gives a
    // const pointer.
    const engine::Handle<engine::GameObject> root(const_cast<engine::GameObject*>(rifle->Root()));
    const engine::Handle<engine::GameObject> muzzle(&root->Child(0));

    rifle.reset();
    // Dropping the test's own pointer is not enough while the resources may still hold the
    // template. No frame is stepped before the checks, so the objects have to go within this call.
    m_Resources.UnloadUnused();

    EXPECT_TRUE(root.IsDestroyed());
    EXPECT_TRUE(muzzle.IsDestroyed());
}

TEST_F(TemplateTest, TemplateReleasedAfterItsWorldHasEndedIsHarmless)
{
    auto rifle = m_Resources.Load<engine::Template>("Game/Weapons/Rifle");
    ASSERT_NE(rifle, nullptr);
    // Ends the world while the template is still held. The template object lives on, but its tree
    // went with the world, so Root gives null from here on.
    m_Scene.reset();

    EXPECT_EQ(rifle->Root(), nullptr);
    // Sloppy has not been loaded before in this test, so this is a real load whose loader finds
    // its world gone, and not an answer from the cache.
    EXPECT_EQ(m_Resources.Load<engine::Template>("Game/Weapons/Sloppy"), nullptr)
        << "a template loaded after its world has ended has nowhere to live";
    EXPECT_TRUE(m_Log.ContainsError("the world its objects would live in has ended"));

    // A new world does not bring the old tree back: a spent template cannot be instantiated there
    // either, and gives null with an error.
    tests::TestScene later;
    EXPECT_EQ(engine::Instantiate(*rifle, later.Spawn("Rig")), nullptr);
    EXPECT_TRUE(m_Log.ContainsError("Template 'Game/Weapons/Rifle' cannot be instantiated"));
    // Releases the test's hold after the tree is already gone; the release must not reach for the
    // ended world.
    rifle.reset();
}

TEST_F(TemplateTest, TemplateCachedWhenItsWorldEndsIsBuiltAgainInTheNextWorld)
{
    tests::ResourcesTestContent content;
    content.Write("Gun.json", R"({"assetType": "Template", "root": {"name": "Gun", "components": [
        {"type": "Sight", "fields": {"zoom": 2}}]}})");
    content.Write("Loadout.json", R"({"assetType": "Loadout", "weapon": "Gun"})");
    engine::Resources resources(content.Root());
    engine::RegisterDataAsset<Loadout>(resources);
    Register(resources);
    // Held to the end of the test, and through it the first Gun, so the spent template cannot
    // simply drop out of memory before the next load.
    const auto before = resources.Load<Loadout>("Loadout");
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before->weapon, nullptr);

    // The new world is made before the assignment destroys the old one, so both exist for a
    // moment.
    m_Scene = std::make_unique<tests::TestScene>();
    // Points the template type at the new world's scenes. Loadout is not registered again, as its
    // registration does not involve a world.
    Register(resources);

    const auto gun = resources.Load<engine::Template>("Gun");
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->Root(), nullptr) << "the cached template of the ended world was handed out again";
    // Being non-null is not enough: the tree has to live in the holder scene of the new world.
    EXPECT_EQ(gun->Root()->GetScene(), &m_Scene->GetWorld().Scenes().HolderScene());
    EXPECT_FLOAT_EQ(gun->Root()->GetComponent<Sight>()->zoom, 2.0f);
    const auto after = resources.Load<Loadout>("Loadout");
    ASSERT_NE(after, nullptr);
    // Loading the loadout again must not give the cached one, whose weapon has lost its tree. The
    // check on before->weapon below shows that the old loadout is not changed in place.
    EXPECT_EQ(after->weapon, gun) << "an asset that named the spent template is read again with the new one";
    EXPECT_EQ(before->weapon->Root(), nullptr) << "what the old holder has stays spent";
    EXPECT_EQ(resources.Load<engine::Template>("Gun"), gun) << "the rebuilt one is shared again";
    EXPECT_FALSE(m_Log.HasProblems());
}

} // namespace
