#pragma once

#include "core/ComponentPool.h"

#include "engine/object/Handle.h"

#include <memory>
#include <string>

namespace engine
{
class Component;
class ComponentRegistry;
class Container;
class GameObject;
class Template;
struct InstanceOptions;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

// A pool of copies of one template component: bullets, missiles, drops, HUD widgets. Authored as an entry of a
// pool registry's list, or made in code; Init gives it the object its copies go under and the scene's context,
// and preloads. The registry that holds it owns it; its copies live under its parent object and go with it.
class BasicObjectPool : public ComponentPool
{
public:
    // Where the copies come from, as a scene file names it: a template asset and the exact type name of a
    // component on the template's root, {"template": "Prefabs/Bullet", "component": "Bullet"}.
    struct Prefab
    {
        std::shared_ptr<engine::Template> prefabTemplate;
        std::string component;

        static void DeclareFields(engine::FieldTable<Prefab>& fields);
    };

    std::string poolName;
    int preloadCount = 0; // at least 0
    bool limitedSize = false;
    int maximalPoolSize = 0; // at least 0; meaningful only when limitedSize
    // Not authored: how many copies the pool has made, the running number in their names ("Bullet 3").
    int createdInstances = 0;

    static void DeclareFields(engine::FieldTable<BasicObjectPool>& fields);

    // An authored pool; its template is found when it is initialised.
    BasicObjectPool();
    // Copies of prefab, a component of templ's tree; the pool holds the template while it lives.
    BasicObjectPool(std::shared_ptr<engine::Template> templ, engine::Component& prefab);
    // Copies of a live object's component, made through types, which must outlive the pool. The original must
    // outlive the pool too: once it is gone the pool makes nothing.
    BasicObjectPool(engine::Component& prefab, const engine::ComponentRegistry& types);
    ~BasicObjectPool() override;

    // Counts start again from 0; copies go under parent, and container (may be null) is the scene's context.
    // Preloads min(preloadCount, maximalPoolSize) copies when limitedSize, else preloadCount, one per frame, for
    // as long as parent lives.
    void Init(engine::GameObject& parent, engine::Container* container);

    // None while a size-limited pool has maximalPoolSize copies out. A copy destroyed while out (with whatever
    // its user put it under) no longer counts once it has been freed.
    engine::Component* Rent() override;
    // A copy that is idle already, or not from this pool, is refused with an error and left as it is.
    void Return(engine::Component* instance) override;

    // The component the copies are made of; null when there is none (an authored pool before Init, a template
    // without that component, or an original that is gone).
    [[nodiscard]] engine::Component* prefab() const { return m_PrefabComponent.Get(); }

protected:
    engine::Component* CreateInstance() override;
    // Copies the prefab's object under the parent, names the copy and tells it its pool when it wants to know;
    // gives the copy's counterpart of the prefab component, or null (an error logged).
    engine::Component* MakeCopy(const engine::InstanceOptions& options);
    // For pools whose items are copied from an object of the scene rather than from a template asset: copies
    // are made of prefab from then on, through types; both must outlive the pool, as with the constructor that
    // takes them. Set before Init, so that Init preloads copies of it.
    void SetPrefab(engine::Component& prefab, const engine::ComponentRegistry& types);

    Prefab m_Prefab;
    int m_ActiveObjects = 0; // rented and not given back yet
    engine::Handle<engine::GameObject> m_Parent;
    engine::Container* m_Container = nullptr; // the scene's context, which outlives the scene's pools

private:
    void ResolvePrefab();

    engine::Handle<engine::Component> m_PrefabComponent;
    const engine::ComponentRegistry* m_PrefabTypes = nullptr; // the template's own, or the one given with it
};

} // namespace zentu
