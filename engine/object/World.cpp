/*
 * Takes components through creation, enabling, start, per-frame callbacks and destruction, and
 * runs the systems beside them. Activation and destruction both pass through the Deliver
 * functions, which update the component's flags and the listener lists first and call its callback
 * last, so a callback that re-enters the world finds consistent state. Enabling queues a component
 * for FlushStarts, and RunFrameCallback passes over it until that flush has marked it started.
 * Requested destruction is only queued; ProcessDestroys carries it out later through DestroyNow.
 */
#include "engine/object/World.h"

#include "engine/base/Log.h"
#include "engine/object/Component.h"
#include "engine/object/ComponentEvents.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/detail/EventDelivery.h"
#include "engine/object/detail/Guarded.h"

#include <algorithm>
#include <exception>
#include <string_view>

namespace engine
{

namespace
{

// Starts that enable more components are flushed again; a chain longer than this is a runaway and waits for
// the next flush.
constexpr int MaxStartRounds = 64;

// Lists each object before its children, so passes over the result reach a parent ahead of its
// descendants.
void CollectSubtree(GameObject& root, std::vector<GameObject*>& out)
{
    out.push_back(&root);
    for (std::size_t i = 0; i < root.ChildCount(); ++i)
        CollectSubtree(root.Child(i), out);
}

// Visits the components an object has now; one added by a callback meanwhile got its callbacks when it was added.
template <typename Visit>
void ForEachComponent(const GameObject& object, const Visit& visit)
{
    // The second bound is read again on each turn because a callback may remove components,
    // leaving fewer than were counted here.
    const std::size_t count = object.ComponentCount();
    for (std::size_t i = 0; i < count && i < object.ComponentCount(); ++i)
        visit(object.ComponentAt(i));
}

std::string_view StepName(SystemStep step)
{
    // Indexed by the enumerator's value, so the order must match SystemStep: Contacts is 2 and
    // finds the third name. A new step needs its name at the same position.
    static constexpr std::string_view Names[SystemStepCount] = {
        "Input",     "Physics", "Contacts", "Interface", "Tweens",           "Navigation",
        "Animation", "Layout",  "Render",   "Audio",     "BeforeFixedSteps", "AfterFixedSteps",
    };
    return Names[static_cast<std::size_t>(step)];
}

std::string_view SlotName(std::size_t slot)
{
    // Follows the order of SystemSlot; slot 5 is Physics and gives "physics".
    static constexpr std::string_view Names[SystemSlotCount] = {
        "input", "tweens", "interface", "render", "audio", "physics", "navigation", "animation",
    };
    return Names[slot];
}

FrameCallbackMask Bit(int callback)
{
    return static_cast<FrameCallbackMask>(1u << callback);
}

} // namespace

World::World()
    : m_Scenes(std::make_unique<SceneManager>(*this))
{
}

World::~World()
{
    // Unloading runs while the scene manager and the systems still exist, so the last callbacks
    // can use both. If Shutdown was called earlier, the quitting event is not sent again.
    Shutdown();
    m_Scenes.reset();
    // The last made first: a later system may use an earlier one as it goes.
    for (auto entry = m_Systems.rbegin(); entry != m_Systems.rend(); ++entry)
        entry->system.reset();
}

void World::PutSystem(SystemSlot slot, std::unique_ptr<WorldSystem> system, TypeId kind)
{
    SystemEntry& entry = m_Systems[static_cast<std::size_t>(slot)];
    // The old one goes first, with the slot already empty, so nothing reaches it while it is destroyed.
    std::unique_ptr<WorldSystem> old = std::move(entry.system);
    // Clears the kind and steps along with the pointer, so RunSystems skips the slot and System()
    // yields null while the old system is being destroyed.
    entry = SystemEntry{};
    old.reset();
    if (system != nullptr)
    {
        entry.steps = system->Steps();
        entry.kind = kind;
        entry.system = std::move(system);
    }
    // Rebuilt from all slots, since a step the old system took part in may still be wanted by
    // another one.
    m_SystemSteps = 0;
    for (const SystemEntry& each : m_Systems)
        m_SystemSteps |= each.steps;
}

void World::RunSystems(SystemStep step)
{
    const SystemSteps bit = StepBit(step);
    if ((m_SystemSteps & bit) == 0)
        return;
    // The try block sits inside the loop, so a system that throws does not keep the later slots
    // from running this step.
    for (std::size_t slot = 0; slot < m_Systems.size(); ++slot)
    {
        SystemEntry& entry = m_Systems[slot];
        if ((entry.steps & bit) == 0)
            continue;
        try
        {
            entry.system->RunStep(step, *this);
        }
        catch (const std::exception& exception)
        {
            ENGINE_LOG_EXCEPTION(exception, "The ", StepName(step), " step of the ", SlotName(slot), " system failed");
        }
        catch (...)
        {
            ENGINE_LOG_ERROR("The ", StepName(step), " step of the ", SlotName(slot),
                             " system failed with an unknown error");
        }
    }
}

void World::Shutdown()
{
    // Listeners hear of quitting while their scenes are still loaded; unloading first would have
    // taken them off the list.
    SendApplicationQuitting();
    m_Scenes->UnloadAllNow();
    m_PendingDestroy.clear();
}

void World::RefreshActivation(std::span<GameObject* const> roots)
{
    // The outermost call uses pair 0, and a call made from one of its callbacks uses pair 1. The
    // pairs are held by pointer, so growing the outer vector in a nested call leaves the
    // references taken here valid.
    if (m_ActivationDepth == m_ActivationChanges.size())
        m_ActivationChanges.push_back(std::make_unique<ActivationChanges>());
    ActivationChanges& changes = *m_ActivationChanges[m_ActivationDepth];
    ++m_ActivationDepth;
    std::vector<GameObject*>& activated = changes.activated;
    std::vector<GameObject*>& deactivated = changes.deactivated;
    activated.clear();
    deactivated.clear();

    // Stops at an object whose state does not change, because its children depend only on that
    // state and their own m_ActiveSelf. Activating a parent thus leaves a child with m_ActiveSelf
    // false, and everything below it, untouched. Flags are updated for all the roots before the
    // first callback runs.
    const auto collect = [&](auto& self, GameObject& object, bool parentActive) -> void {
        const bool active = object.m_ActiveSelf && parentActive;
        if (active == object.m_ActiveInHierarchy)
            return;
        object.m_ActiveInHierarchy = active;
        (active ? activated : deactivated).push_back(&object);
        for (GameObject& child : object.m_Children)
            self(self, child, active);
    };
    for (GameObject* root : roots)
    {
        // A root without a parent takes its scene's loaded state instead, so objects in a scene
        // that is not loaded stay inactive.
        const bool parentActive =
            root->m_Parent != nullptr ? root->m_Parent->m_ActiveInHierarchy : root->m_Scene->IsLoaded();
        collect(collect, *root, parentActive);
    }

    // Each step re-reads the state: a callback may have switched things again.
    for (GameObject* object : deactivated)
    {
        ForEachComponent(*object, [&](Component& component) {
            if (component.m_EnabledDelivered && !object->m_ActiveInHierarchy)
                DeliverDisabled(component);
            else if (!object->m_ActiveInHierarchy)
                component.StopAllRoutines(); // a disabled component's routines end with its object too
        });
    }
    // Creation gets a pass of its own, so by the time OnEnabled runs on one object, the components
    // of the others activated with it have had their OnCreated.
    for (GameObject* object : activated)
    {
        ForEachComponent(*object, [&](Component& component) {
            if (!component.m_Created && !component.m_Refused && object->m_ActiveInHierarchy)
                DeliverCreated(component);
        });
    }
    for (GameObject* object : activated)
    {
        // m_EnabledDelivered is checked because a nested refresh, or a callback in this pass, may
        // already have enabled the component.
        ForEachComponent(*object, [&](Component& component) {
            if (component.m_Enabled && component.m_Created && !component.m_EnabledDelivered &&
                object->m_ActiveInHierarchy)
                DeliverEnabled(component);
        });
    }
    --m_ActivationDepth;
}

void World::DeliverCreated(Component& component)
{
    // Set before OnCreated runs, so a refresh started from inside that callback does not create
    // the component twice.
    component.m_Created = true;
    if (TakesEvent(component, EventCallback::ApplicationQuitting))
        m_QuitListeners.Add(component, component.m_Sequence);
    detail::Guarded(component, "OnCreated", [&component] { component.OnCreated(); });
}

void World::DeliverEnabled(Component& component)
{
    // Flag and registrations come before OnEnabled; if that callback disables the component again,
    // DeliverDisabled finds them in place to undo.
    component.m_EnabledDelivered = true;
    RegisterFrameCallbacks(component, *component.Owner().GetScene());
    if (TakesEvent(component, EventCallback::ApplicationPaused))
        m_PauseListeners.Add(component, component.m_Sequence);
    // m_PendingStart keeps a component in the queue at most once: enabled, disabled and enabled
    // again before a flush, it still has one entry.
    if (!component.m_Started && !component.m_PendingStart)
    {
        component.m_PendingStart = true;
        m_PendingStart.emplace_back(component);
    }
    detail::Guarded(component, "OnEnabled", [&component] { component.OnEnabled(); });
}

void World::DeliverDisabled(Component& component)
{
    // Leaves m_PendingStart and the queued entry alone; FlushStarts passes over the entry if the
    // component is still disabled by then.
    component.m_EnabledDelivered = false;
    UnregisterFrameCallbacks(component, *component.Owner().GetScene());
    if (TakesEvent(component, EventCallback::ApplicationPaused))
        m_PauseListeners.Remove(component, component.m_Sequence);
    component.StopAllRoutines();
    detail::Guarded(component, "OnDisabled", [&component] { component.OnDisabled(); });
}

void World::DeliverDestroyed(Component& component)
{
    component.m_DestroyedDelivered = true;
    if (TakesEvent(component, EventCallback::ApplicationQuitting))
        m_QuitListeners.Remove(component, component.m_Sequence);
    component.StopAllRoutines();
    detail::Guarded(component, "OnDestroyed", [&component] { component.OnDestroyed(); });
}

void World::RegisterFrameCallbacks(Component& component, Scene& scene)
{
    for (int callback = 0; callback < FrameCallbackCount; ++callback)
    {
        if ((component.m_FrameCallbacks & Bit(callback)) != 0)
            scene.Callbacks(static_cast<FrameCallback>(callback)).Add(component, component.m_Sequence);
    }
}

void World::UnregisterFrameCallbacks(Component& component, Scene& scene)
{
    for (int callback = 0; callback < FrameCallbackCount; ++callback)
    {
        if ((component.m_FrameCallbacks & Bit(callback)) != 0)
            scene.Callbacks(static_cast<FrameCallback>(callback)).Remove(component, component.m_Sequence);
    }
}

bool World::TakesEvent(const Component& component, EventCallback callback)
{
    return (component.m_EventCallbacks & EventBit(callback)) != 0;
}

void World::ForgetEventListener(const Component& component)
{
    // Each condition mirrors when the component is on that list: between enabling and disabling
    // for pause, between creation and destruction for quitting.
    if (component.m_EnabledDelivered && TakesEvent(component, EventCallback::ApplicationPaused))
        m_PauseListeners.Remove(component, component.m_Sequence);
    if (component.m_Created && !component.m_DestroyedDelivered &&
        TakesEvent(component, EventCallback::ApplicationQuitting))
        m_QuitListeners.Remove(component, component.m_Sequence);
}

void World::SendApplicationPaused(bool paused)
{
    if (paused == m_ApplicationPaused)
        return;
    // Stored before the walk, so a listener that sends the same value again returns at once. As
    // the world begins unpaused, a first call with false sends nothing.
    m_ApplicationPaused = paused;
    m_PauseListeners.ForEach([paused](Component& component) {
        detail::Guarded(component, "OnApplicationPaused", [&] { component.OnApplicationPaused(paused); });
    });
}

void World::SendApplicationQuitting()
{
    if (m_QuittingSent)
        return;
    m_QuittingSent = true;
    m_QuitListeners.ForEach([](Component& component) {
        detail::Guarded(component, "OnApplicationQuitting", [&] { component.OnApplicationQuitting(); });
    });
}

void World::FlushStarts()
{
    for (int round = 0; round < MaxStartRounds && !m_PendingStart.empty(); ++round)
    {
        m_StartBatch.clear();
        // Components enabled by an OnStart land in the emptied m_PendingStart and form the next
        // round, so the batch being walked never grows.
        m_StartBatch.swap(m_PendingStart);
        for (std::size_t i = 0; i < m_StartBatch.size(); ++i)
        {
            Component* component = m_StartBatch[i].Get();
            if (component == nullptr)
                continue; // destroyed before its start
            // Cleared before the checks below, so a component skipped for being disabled can be
            // queued again by DeliverEnabled.
            component->m_PendingStart = false;
            // One that was disabled again before its start waits until it is next enabled.
            if (!component->m_EnabledDelivered || component->m_Started)
                continue;
            // Set before the call, so being disabled and enabled within OnStart does not queue a
            // second start.
            component->m_Started = true;
            detail::Guarded(*component, "OnStart", [component] { component->OnStart(); });
        }
        m_StartBatch.clear();
    }
}

template <typename Call>
void World::RunFrameCallback(FrameCallback callback, const Call& call)
{
    // Order holds within a scene, by sequence number; one scene's components all run before the
    // next scene's.
    m_Scenes->ForEachLiveScene([&](Scene& scene) {
        scene.Callbacks(callback).ForEach([&](Component& component) {
            // Nothing runs before its start; one enabled after this frame's flush waits for the next.
            if (component.m_Started)
                call(component);
        });
    });
}

void World::RunFixedUpdate()
{
    // Read once, so every component in this pass gets the same delta even if a callback changes
    // the clock.
    const float delta = m_Time.FixedDeltaTime();
    RunFrameCallback(FrameCallback::FixedUpdate, [delta](Component& component) {
        detail::Guarded(component, "OnFixedUpdate", [&] { component.OnFixedUpdate(delta); });
    });
}

void World::RunUpdate()
{
    const float delta = m_Time.DeltaTime();
    RunFrameCallback(FrameCallback::Update, [delta](Component& component) {
        detail::Guarded(component, "OnUpdate", [&] { component.OnUpdate(delta); });
    });
}

void World::RunLateUpdate()
{
    const float delta = m_Time.DeltaTime();
    RunFrameCallback(FrameCallback::LateUpdate, [delta](Component& component) {
        detail::Guarded(component, "OnLateUpdate", [&] { component.OnLateUpdate(delta); });
    });
}

void World::RequestDestroy(GameObject& object)
{
    // The mark is set at once, while the object itself stays alive until ProcessDestroys.
    object.m_PendingDestroy = true;
    m_PendingDestroy.push_back({Handle<GameObject>(object), {}});
}

void World::RequestDestroy(Component& component)
{
    component.m_PendingDestroy = true;
    m_PendingDestroy.push_back({{}, Handle<Component>(component)});
}

void World::ProcessDestroys()
{
    // Destroying may ask for more destruction; that is done in the same pass.
    for (std::size_t i = 0; i < m_PendingDestroy.size(); ++i)
    {
        // Copied, and the loop goes by index, because DestroyNow may append requests and move the
        // vector's storage.
        const PendingDestroy pending = m_PendingDestroy[i];
        if (GameObject* object = pending.object.Get())
        {
            GameObject* roots[] = {object};
            DestroyNow(roots);
        }
        else if (Component* component = pending.component.Get())
        {
            DestroyNow(*component);
        }
    }
    m_PendingDestroy.clear();
}

void World::DestroyNow(std::span<GameObject* const> roots)
{
    std::vector<GameObject*> objects;
    for (GameObject* root : roots)
        CollectSubtree(*root, objects);

    // The whole set is marked before the first callback, so OnDisabled can already tell that any
    // of these objects is going.
    for (GameObject* object : objects)
        object->m_PendingDestroy = true;
    for (GameObject* object : objects)
    {
        ForEachComponent(*object, [&](Component& component) {
            if (component.m_EnabledDelivered)
                DeliverDisabled(component);
        });
    }
    // Cleared between the passes: OnDisabled still sees the objects as they were, OnDestroyed sees
    // them inactive.
    for (GameObject* object : objects)
        object->m_ActiveInHierarchy = false;
    for (GameObject* object : objects)
    {
        ForEachComponent(*object, [&](Component& component) {
            // A component whose object was never active had no OnCreated, so it gets no
            // OnDestroyed either.
            if (component.m_Created && !component.m_DestroyedDelivered)
                DeliverDestroyed(component);
        });
    }

    // A parent that stays is told before the child goes, while the child can still be read.
    std::vector<Handle<GameObject>> dyingRoots;
    // Held as handles because a children-changed callback may itself destroy one of the roots;
    // each is looked up again before use.
    dyingRoots.reserve(roots.size());
    for (GameObject* root : roots)
        dyingRoots.emplace_back(*root);
    for (const Handle<GameObject>& root : dyingRoots)
    {
        GameObject* object = root.Get();
        GameObject* parent = object != nullptr ? object->m_Parent : nullptr;
        if (parent != nullptr)
            detail::EventDelivery::ChildrenChanged(*parent, ChildrenChange::Kind::Removed, object->GetTransform());
    }

    // Taking an object out of its list costs O(1), so unloading a scene of many roots stays linear.
    std::vector<std::unique_ptr<GameObject>> dying;
    dying.reserve(dyingRoots.size());
    for (const Handle<GameObject>& root : dyingRoots)
    {
        if (GameObject* object = root.Get())
            dying.push_back(object->TakeFromOwner());
    }
    // Frees the objects only after all of them have left their owners, so no destructor runs while
    // the lists are being edited.
    dying.clear();
}

void World::DestroyNow(Component& component)
{
    if (component.m_EnabledDelivered)
        DeliverDisabled(component);
    if (component.m_Created && !component.m_DestroyedDelivered)
        DeliverDestroyed(component);

    // Searched for only now, since the callbacks above may have changed the list.
    auto& components = component.Owner().m_Components;
    const auto at = std::find_if(components.begin(), components.end(),
                                 [&component](const auto& entry) { return entry.get() == &component; });
    if (at == components.end())
        return;
    // Held here past the erase, so the list no longer contains the component when its destructor
    // runs, yet its Owner() can still be read for the recount.
    std::unique_ptr<Component> dying = std::move(*at);
    components.erase(at);
    component.Owner().RecountEventCallbacks();
    dying.reset();
}

void World::MoveToScene(GameObject& root, Scene& scene)
{
    std::vector<GameObject*> objects;
    CollectSubtree(root, objects);
    for (GameObject* object : objects)
    {
        Scene& from = *object->m_Scene;
        if (&from == &scene)
            continue;
        ForEachComponent(*object, [&](Component& component) {
            // Only enabled components have registrations to carry. They keep their sequence
            // number, which sets their place in the new scene's lists, and get no OnDisabled or
            // OnEnabled. The pause and quitting lists span scenes and need no change.
            if (component.m_EnabledDelivered)
            {
                UnregisterFrameCallbacks(component, from);
                RegisterFrameCallbacks(component, scene);
            }
        });
        // Must agree with the registrations, because DeliverDisabled looks for them in the owner's
        // current scene.
        object->m_Scene = &scene;
    }
}

} // namespace engine
