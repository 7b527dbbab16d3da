#pragma once

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/detail/CallbackList.h"
#include "engine/object/detail/ChildList.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class GameObject;
class SceneOperation;
class World;

/// A named set of root objects, loaded and unloaded as a whole by the SceneManager, which owns it.
/// While a scene is being built its objects exist but are not active in hierarchy, so no callback runs; once
/// it is loaded its objects are created and enabled in walk order. A Scene pointer is valid until its unload
/// completes.
class Scene final
{
public:
    enum class State
    {
        Building,
        Loaded,
        Unloading,
    };

    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] State GetState() const { return m_State; }
    // Loaded, and not yet unloaded (a scene whose unload is under way still counts).
    [[nodiscard]] bool IsLoaded() const { return m_State != State::Building; }
    // The scene of objects kept across unloads.
    [[nodiscard]] bool IsPersistent() const { return m_Persistent; }
    [[nodiscard]] World& GetWorld() const { return *m_World; }

    // A new active root object, last among the roots.
    GameObject& CreateObject(std::string name);

    [[nodiscard]] std::size_t RootCount() const { return m_Roots.Size(); }
    // In sibling order; walking the roots one after another costs O(1) a step.
    [[nodiscard]] GameObject& Root(std::size_t index) const { return m_Roots.At(index); }
    [[nodiscard]] std::vector<GameObject*> Roots() const;
    // Every object of the scene, inactive ones included.
    [[nodiscard]] std::size_t ObjectCount() const;
    // The first object of that exact name in walk order, inactive ones included, hidden ones not (see
    // GameObject::IsHidden); for authoring and tests.
    [[nodiscard]] GameObject* FindObject(std::string_view name) const;
    // Every component of kind T (derived kinds and interfaces included) in walk order, on objects active in
    // hierarchy unless asked for the inactive ones too; hidden objects and what is below them are left out.
    template <typename T>
    void FindComponents(std::vector<T*>& out, bool includeInactive = false) const;
    // Deactivates every root object (their OnDisabled run inside the call).
    void DeactivateRoots();

    // The SceneManager's holder scene (see SceneManager::HolderScene): never loaded, so nothing in it runs.
    [[nodiscard]] bool IsHolder() const { return m_Holder; }
    // Frees a root object of the holder scene and its subtree inside the call. Nothing there ever ran a
    // callback, so nothing runs now. Refused (false) for any other scene, and for an object that is not one of
    // its roots (also while the holder itself is going away).
    bool FreeHeldRoot(GameObject& root);

private:
    friend class GameObject;
    friend class SceneManager;
    friend class Transform;
    friend class World;

    Scene(World& world, std::string name, bool persistent);

    [[nodiscard]] detail::CallbackList& Callbacks(FrameCallback callback)
    {
        return m_Callbacks[static_cast<std::size_t>(callback)];
    }

    World* m_World;
    std::string m_Name;
    State m_State = State::Building;
    bool m_Persistent = false;
    bool m_Holder = false;
    detail::ChildList m_Roots;
    std::array<detail::CallbackList, FrameCallbackCount> m_Callbacks;
    std::shared_ptr<SceneOperation> m_UnloadOperation;
};

template <typename T>
void Scene::FindComponents(std::vector<T*>& out, bool includeInactive) const
{
    for (const GameObject& root : m_Roots)
    {
        root.VisitSubtree(
            [&out](const GameObject& object) {
                if (object.IsHidden())
                    return false;
                object.GetComponents<T>(out);
                return true;
            },
            includeInactive);
    }
}

} // namespace engine
