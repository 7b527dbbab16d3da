#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <optional>

namespace engine
{

class ComponentRegistry;
class GameObject;
class IObjectInjector;
class Scene;
class Template;

/// How a copy of a template (or of a live object) is made.
struct InstanceOptions
{
    // World pose of the copy's root, metres and a unit rotation; none keeps the source root's local pose
    // (relative to the new parent).
    std::optional<glm::vec3> position{};
    std::optional<glm::quat> rotation{};
    // The copy stays inactive whatever the source root's active flag says; its callbacks wait for SetActive(true).
    bool inactive = false;
    // Injects every component of the copy, walk order, before any callback of it runs. Without one the copy's
    // OnCreated and OnEnabled run inside the call and the caller may inject it afterwards (InjectHierarchy).
    IObjectInjector* context = nullptr;
};

// Copies a template's tree under parent (last among its children) or as a new root of scene. Every reference
// inside the tree points into the copy, references to objects outside it and to assets are kept, and each
// component's enabled flag is copied with its authored fields (run-time state is not). The copy is made
// inactive, injected when a context is given, then activated as the template's root was (unless
// options.inactive): every OnCreated of the copy runs before any OnEnabled, inside the call; OnStart follows at
// the next start flush.
// The copy keeps the names of the template's objects, its root's included: a copy is found by name as the
// authored objects are, and a caller that wants numbered copies (a pool's "Bullet 1") names them itself.
// Null (an error logged) when the template's tree is gone with the world that held it.
[[nodiscard]] GameObject* Instantiate(const Template& templ, GameObject& parent, const InstanceOptions& options = {});
[[nodiscard]] GameObject* Instantiate(const Template& templ, Scene& scene, const InstanceOptions& options = {});
[[nodiscard]] GameObject* Instantiate(const Template& templ, GameObject& parent, const glm::vec3& position,
                                      const glm::quat& rotation, IObjectInjector& context);
[[nodiscard]] GameObject* Instantiate(const Template& templ, Scene& scene, const glm::vec3& position,
                                      const glm::quat& rotation, IObjectInjector& context);
// Injected through context and left inactive.
[[nodiscard]] GameObject* InstantiateInactive(const Template& templ, GameObject& parent, IObjectInjector& context);

// The same copy of a live object's subtree: components of a type the registry does not know cannot be made and
// are left out of the copy, with a warning naming each. The copy's root is active as the original is.
[[nodiscard]] GameObject* Clone(const GameObject& original, GameObject& parent, const ComponentRegistry& types,
                                const InstanceOptions& options = {});
[[nodiscard]] GameObject* Clone(const GameObject& original, Scene& scene, const ComponentRegistry& types,
                                const InstanceOptions& options = {});

// The copying step alone, for readers that expand a nested template while they build a tree: copies source's
// components, children and local pose into target, an existing object that must be inactive in hierarchy (no
// callback runs; a live target is refused). target keeps its own name and active flag.
void CopyTreeInto(const GameObject& source, GameObject& target, const ComponentRegistry& types);

} // namespace engine
