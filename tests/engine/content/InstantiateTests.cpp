/*
 * Builds live objects from a template, or from another live object, and checks what the copy
 * shares, what it gets of its own and when its components are called. The fixture loads one Rifle
 * template and binds a journal in a container; injected components write their callbacks into it,
 * so the order of calls can be read back as lines. The template tests copy with or without a
 * container to inject from. The last two tests clone live objects and pass the component registry
 * instead.
 */
#include "engine/content/Instantiate.h"

#include "engine/content/DataAsset.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/content/TemplateLoader.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/object/GameObject.h"

#include "tests/engine/content/TemplateTestTypes.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace
{

using tests::Flash;
using tests::Magazine;
using tests::Sight;

// A live component of a type no registry knows.
class Scratch final : public engine::Component
{
    ENGINE_TYPE(Scratch)
};

class InstantiateTest : public ::testing::Test
{
protected:
    // Assertions that end a test cannot be used in a constructor, so a failed load leaves m_Rifle
    // null here and the tests that use it check it first.
    InstantiateTest()
    {
        // The registrations go before the load, which needs them to read the template and what it
        // refers to.
        engine::RegisterDataAsset<tests::WeaponConfig>(m_Resources);
        engine::RegisterTemplateType(m_Resources, m_Scene.GetWorld().Scenes(), m_Registry);
        m_Rifle = m_Resources.Load<engine::Template>("Game/Weapons/Rifle");
        m_Level.Bind<tests::Journal>().ToInstance(m_Journal);
    }

    [[nodiscard]] const engine::Template& Rifle() const { return *m_Rifle; }

    tests::CapturedLog m_Log;
    engine::ComponentRegistry m_Registry = tests::WeaponComponents();
    tests::TestScene m_Scene;
    engine::Resources m_Resources{tests::TemplateFixtures()};
    std::shared_ptr<engine::Template> m_Rifle;
    tests::Journal m_Journal;
    // Declared after the journal it is bound to, so the container is gone before the journal is.
    engine::Container m_Level{"Level"};
};

TEST_F(InstantiateTest, ReferencesInsideTheTreePointIntoEachCopyAndAssetsAreShared)
{
    ASSERT_NE(m_Rifle, nullptr);
    engine::GameObject& rig = m_Scene.Spawn("Rig");
    engine::GameObject* first = engine::Instantiate(Rifle(), rig, {.context = &m_Level});
    engine::GameObject* second = engine::Instantiate(Rifle(), rig, {.context = &m_Level});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    for (engine::GameObject* copy : {first, second})
    {
        SCOPED_TRACE(copy == first ? "first copy" : "second copy");
        const Magazine* magazine = copy->GetComponent<Magazine>();
        ASSERT_NE(magazine, nullptr);
        EXPECT_EQ(magazine->clipSize, 12);
        // Child 0 is the Muzzle and child 1 the Scope with its Sight. A reference copied as it
        // stands would point at the template's children, so each copy is compared with its own.
        EXPECT_EQ(magazine->muzzle.Get(), &copy->Child(0)) << "the muzzle reference must point into its own copy";
        EXPECT_EQ(magazine->sight.Get(), copy->Child(1).GetComponent<Sight>());
        EXPECT_EQ(magazine->config, Rifle().Root()->GetComponent<Magazine>()->config) << "assets are shared";
        EXPECT_EQ(copy->Parent(), &rig);
        EXPECT_TRUE(copy->ActiveInHierarchy());
    }
    EXPECT_NE(first->GetComponent<Magazine>()->muzzle, second->GetComponent<Magazine>()->muzzle);
    EXPECT_EQ(Rifle().Root()->GetComponent<Magazine>()->muzzle.Get(), &Rifle().Root()->Child(0))
        << "instantiating leaves the template as it was";
}

TEST_F(InstantiateTest, CopyKeepsTheTemplatesNamesAndIsPlacedAtTheGivenWorldPose)
{
    ASSERT_NE(m_Rifle, nullptr);
    engine::GameObject& rig = m_Scene.Spawn("Rig");
    rig.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    // The rig is moved and turned so that a world pose mistaken for a local one would put the copy
    // elsewhere than at (1, 2, 3).
    rig.GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    const glm::vec3 position(1.0f, 2.0f, 3.0f);
    const glm::quat rotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0.0f, 1.0f, 0.0f));

    engine::GameObject* placed = engine::Instantiate(Rifle(), rig, position, rotation, m_Level);
    engine::GameObject* kept = engine::Instantiate(Rifle(), rig);
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(kept, nullptr);

    EXPECT_EQ(placed->Name(), "Rifle");
    EXPECT_EQ(placed->Child(0).Name(), "Muzzle");
    EXPECT_EQ(placed->Tag(), "Weapon");
    EXPECT_EQ(placed->Layer(), 5);
    const glm::vec3 world = placed->GetTransform().Position();
    EXPECT_NEAR(glm::distance(world, position), 0.0f, 1e-4f);
    // A quaternion and its negative stand for the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(glm::abs(glm::dot(placed->GetTransform().Rotation(), rotation)), 1.0f, 1e-5f);
    EXPECT_EQ(kept->GetTransform().LocalPosition(), Rifle().Root()->GetTransform().LocalPosition())
        << "without a pose the copy keeps the template root's local pose";
    EXPECT_EQ(kept->Child(0).GetTransform().LocalPosition(), glm::vec3(0.0f, 0.0f, 0.8f));
}

TEST_F(InstantiateTest, EveryComponentIsInjectedBeforeAnyCallbackAndCreatedBeforeAnyIsEnabled)
{
    ASSERT_NE(m_Rifle, nullptr);
    engine::GameObject& rig = m_Scene.Spawn("Rig");
    ASSERT_NE(engine::Instantiate(Rifle(), rig, {.context = &m_Level}), nullptr);
    m_Scene.Start();

    // Three components pass through four stages, twelve lines in all. The lines are grouped by
    // stage and not by object, so in Created or Enabled a component can count on the whole tree
    // having been injected. Within a stage the root comes first, then its children in order.
    const std::vector<std::string> expected = {
        "Rifle.Magazine.Construct", "Muzzle.Flash.Construct", "Scope.Sight.Construct",  "Rifle.Magazine.Created",
        "Muzzle.Flash.Created",     "Scope.Sight.Created",    "Rifle.Magazine.Enabled", "Muzzle.Flash.Enabled",
        "Scope.Sight.Enabled",      "Rifle.Magazine.Start",   "Muzzle.Flash.Start",     "Scope.Sight.Start",
    };
    EXPECT_EQ(m_Journal.lines, expected);
}

TEST_F(InstantiateTest, WithoutAContextCallbacksRunInsideTheCallAndInjectionMayFollow)
{
    ASSERT_NE(m_Rifle, nullptr);
    engine::GameObject* copy = engine::Instantiate(Rifle(), m_Scene.GetScene());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), nullptr);
    // No frame is stepped here, so the counts of 1 show that Created and Enabled ran inside
    // Instantiate, before any injection.
    const Magazine& magazine = *copy->GetComponent<Magazine>();
    EXPECT_EQ(magazine.created, 1);
    EXPECT_EQ(magazine.enabled, 1);
    EXPECT_FALSE(magazine.Injected());

    // Injecting the root also reaches the Sight on child 1. The reference taken above sees the
    // change, as the same component is filled in.
    m_Level.InjectHierarchy(*copy);
    EXPECT_TRUE(magazine.Injected());
    EXPECT_TRUE(copy->Child(1).GetComponent<Sight>()->Injected());
}

TEST_F(InstantiateTest, InactiveCopyIsInjectedAndRunsNothingUntilActivated)
{
    ASSERT_NE(m_Rifle, nullptr);
    engine::GameObject& rig = m_Scene.Spawn("Rig");
    engine::GameObject* copy = engine::InstantiateInactive(Rifle(), rig, m_Level);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->ActiveSelf());
    // Two frames pass to show that stepping does not wake an inactive copy: the journal keeps its
    // three Construct lines.
    m_Scene.Step(2);
    EXPECT_EQ(m_Journal.lines, (std::vector<std::string>{"Rifle.Magazine.Construct", "Muzzle.Flash.Construct",
                                                         "Scope.Sight.Construct"}));

    // Clearing first shows that activation does not inject again: only Created and Enabled follow,
    // and they run inside SetActive.
    m_Journal.lines.clear();
    copy->SetActive(true);
    EXPECT_EQ(m_Journal.lines,
              (std::vector<std::string>{"Rifle.Magazine.Created", "Muzzle.Flash.Created", "Scope.Sight.Created",
                                        "Rifle.Magazine.Enabled", "Muzzle.Flash.Enabled", "Scope.Sight.Enabled"}));
}

TEST_F(InstantiateTest, CloneOfALiveObjectKeepsReferencesOutsideItAndLeavesOutUnknownTypes)
{
    engine::GameObject& target = m_Scene.Spawn("Target");
    engine::GameObject& gun = m_Scene.Spawn("Gun");
    engine::GameObject& tip = gun.CreateChild("Tip");
    tip.SetHidden(true);
    tip.AddComponent<Flash>().seconds = 0.3f;
    gun.AddComponent<Scratch>();
    Magazine& original = gun.AddComponent<Magazine>();
    original.clipSize = 5;
    // Muzzle points inside the tree to be cloned and target outside it, so the copy has to
    // redirect the first and keep the second.
    original.muzzle = engine::Handle<engine::GameObject>(tip);
    original.target = engine::Handle<engine::GameObject>(target);
    original.SetEnabled(false);

    engine::GameObject* copy = engine::Clone(gun, m_Scene.GetScene(), m_Registry);
    ASSERT_NE(copy, nullptr);

    const Magazine* cloned = copy->GetComponent<Magazine>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->clipSize, 5);
    EXPECT_EQ(cloned->muzzle.Get(), &copy->Child(0));
    EXPECT_EQ(cloned->target.Get(), &target) << "a reference out of the cloned tree keeps its object";
    EXPECT_FALSE(cloned->Enabled()) << "the enabled flag is copied";
    EXPECT_FLOAT_EQ(copy->Child(0).GetComponent<Flash>()->seconds, 0.3f);
    EXPECT_TRUE(copy->Child(0).IsHidden()) << "a hidden helper stays hidden in the copy";
    // Scratch was added before Magazine, so leaving it out must not stop the components after it
    // from being copied.
    EXPECT_EQ(copy->GetComponent<Scratch>(), nullptr);
    EXPECT_TRUE(m_Log.ContainsWarning("The copy of 'Gun' goes without its Scratch"));
}

TEST_F(InstantiateTest, CloningAnObjectUnderItselfCopiesItOnce)
{
    engine::GameObject& crate = m_Scene.Spawn("Crate");
    crate.CreateChild("Lid").AddComponent<Sight>();

    // The new parent is the source itself. If the copy were attached while the children were still
    // being walked, it would be met as a child and copied too.
    engine::GameObject* copy = engine::Clone(crate, crate, m_Registry);
    ASSERT_NE(copy, nullptr);
    // Two children: the Lid and the copy.
    EXPECT_EQ(crate.ChildCount(), 2u);
    ASSERT_EQ(copy->ChildCount(), 1u) << "the copy must not contain itself";
    EXPECT_EQ(copy->Child(0).Name(), "Lid");
    EXPECT_NE(copy->Child(0).GetComponent<Sight>(), nullptr);
}

} // namespace
