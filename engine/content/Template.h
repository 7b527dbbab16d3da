#pragma once

#include "engine/object/Handle.h"
#include "engine/serial/Asset.h"

#include <memory>

namespace engine
{

class ComponentRegistry;
class GameObject;

/// A template (prefab): an object tree read from a "Template" file, kept inactive in the SceneManager's holder
/// scene, where no callback of it ever runs. Its components' authored values can be read without instantiating
/// it (`templ.Root()->GetComponent<AmmoClip>()`); Instantiate copies it into a scene. Shared through the
/// Resources cache and immutable there. It refers to its tree by handle, so it may outlive the world: its root
/// then reads null, it is no longer usable (Resources builds it again at the next load, in the world the
/// "Template" type is registered with then) and releasing it does nothing. Releasing it while the world lives
/// frees its tree at once.
class Template final : public Asset
{
    ENGINE_TYPE(Template)

public:
    // root is a root object of a holder scene, which this template takes over; types has an entry for the type
    // of every component in the tree, so the tree can be copied without the registry it was read with.
    Template(GameObject& root, ComponentRegistry types);
    ~Template() override;

    // Null once the world that held the tree is gone.
    [[nodiscard]] const GameObject* Root() const { return m_Root.Get(); }
    [[nodiscard]] const ComponentRegistry& ComponentTypes() const { return *m_Types; }

protected:
    [[nodiscard]] bool ContentsAlive() const override { return m_Root.Get() != nullptr; }

private:
    Handle<GameObject> m_Root;
    std::unique_ptr<const ComponentRegistry> m_Types; // held apart so this header needs no field tables
};

} // namespace engine
