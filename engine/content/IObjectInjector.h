#pragma once

#include <functional>
#include <string>

namespace engine
{

class GameObject;
class Scene;

/// What instantiating a template through a dependency-injection context needs of that context (see
/// InstanceOptions::context): the di module's Container is the one the game uses.
class IObjectInjector
{
public:
    using ObjectBuild = std::function<void(GameObject&)>;

    virtual ~IObjectInjector() = default;

    // Injects every component of the subtree, inactive ones included, in walk order.
    virtual void InjectHierarchy(GameObject& root) = 0;
    // Creates an inactive object under parent (or as a root of scene), hands it to build, injects the new subtree,
    // then activates it, so every component has its collaborators before its first callback.
    virtual GameObject& CreateObject(GameObject& parent, std::string name, const ObjectBuild& build) = 0;
    virtual GameObject& CreateObject(Scene& scene, std::string name, const ObjectBuild& build) = 0;
};

} // namespace engine
