/*
 * Copies an object tree in two passes and starts the copy in a fixed order. The Instantiate and
 * Clone overloads put their destination into one variant and meet in CopyOf, which makes the root,
 * has CopyTreeInto fill it, applies the requested pose, injects, and then activates. CopyTreeInto
 * first mirrors objects and bare components into an ObjectRemap, then copies the fields through
 * the finished map, so a reference may point forward or backward in the tree. When a context is
 * given and the copy is to end active, the context's CreateObject drives the same steps through a
 * callback.
 */
#include "engine/content/Instantiate.h"

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/IObjectInjector.h"
#include "engine/content/Template.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/serial/ObjectRemap.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine
{

namespace
{

// A pair made by the mirroring pass and kept for the field pass. It owns nothing: the components
// belong to their objects and entry belongs to the registry, so the list lives no longer than one
// CopyTreeInto call.
struct CopiedComponent
{
    const Component* original;
    Component* copy;
    const ComponentRegistry::Entry* entry;
};

// Makes target's side of the tree: objects and empty components, each recorded in remap, before any field is
// copied, so every reference inside the tree has its counterpart when the fields follow.
void MirrorObject(const GameObject& source, GameObject& target, const GameObject& copyRoot,
                  const ComponentRegistry& types, ObjectRemap& remap, std::vector<CopiedComponent>& components)
{
    // The root pair is recorded like the descendants, so a reference to the source's own root
    // lands on the copy's root.
    remap.Add(source, target);
    target.SetTag(source.Tag());
    target.SetHidden(source.IsHidden());
    static_cast<void>(target.SetLayer(source.Layer()));
    Transform& transform = target.GetTransform();
    // Local values are taken, not world ones, so each object keeps its offset from whatever parent
    // the copy gets.
    transform.SetLocalPosition(source.GetTransform().LocalPosition());
    transform.SetLocalRotation(source.GetTransform().LocalRotation());
    transform.SetLocalScale(source.GetTransform().LocalScale());

    for (std::size_t i = 0; i < source.ComponentCount(); ++i)
    {
        const Component& original = source.ComponentAt(i);
        const ComponentRegistry::Entry* entry = types.Find(original.GetTypeId());
        if (entry == nullptr)
        {
            // Left out of remap, and the copy has no component of its type, so a reference to it maps to none
            // there, never back to the original.
            ENGINE_LOG_WARNING("The copy of '", source.Name(), "' goes without its ", original.TypeName(),
                               ": that component type is not registered, so it cannot be made; references to it "
                               "in the copy read none");
            continue;
        }
        Component& copy = entry->add(target);
        remap.Add(original, copy);
        components.push_back({&original, &copy, entry});
    }

    for (std::size_t i = 0; i < source.ChildCount(); ++i)
    {
        const GameObject& child = source.Child(i);
        // Copying an object under itself puts the copy among the children being copied.
        if (&child == &copyRoot)
            continue;
        GameObject& childCopy = target.CreateChild(child.Name());
        // An active flag set here starts nothing, because the root above is inactive; it takes
        // effect once the root is activated.
        childCopy.SetActive(child.ActiveSelf());
        MirrorObject(child, childCopy, copyRoot, types, remap, components);
    }
}

using Destination = std::variant<GameObject*, Scene*>;

// The variant has two alternatives, so once get_if finds no parent, the std::get for the scene
// cannot throw.
GameObject& NewRoot(const Destination& destination, std::string name)
{
    if (GameObject* const* parent = std::get_if<GameObject*>(&destination))
        return (*parent)->CreateChild(std::move(name));
    return std::get<Scene*>(destination)->CreateObject(std::move(name));
}

GameObject* CopyOf(const GameObject& source, const ComponentRegistry& types, const Destination& destination,
                   const InstanceOptions& options)
{
    // Captures by reference, so it has to run before CopyOf returns; it must also meet an inactive
    // object, or CopyTreeInto refuses it.
    const auto build = [&](GameObject& copy) {
        CopyTreeInto(source, copy, types);
        Transform& transform = copy.GetTransform();
        // The pose comes after the tree copy, which writes the source's local pose into the root
        // and would overwrite it. Position and rotation are independent: with a position alone,
        // the copied local rotation stays.
        if (options.position)
            transform.SetPosition(*options.position);
        if (options.rotation)
            transform.SetRotation(*options.rotation);
    };
    // An active source with options.inactive set gives false, and so does an inactive source
    // without it.
    const bool endsActive = source.ActiveSelf() && !options.inactive;
    // The context's CreateObject finishes by activating, so it serves just the copies that end
    // active; a copy that stays inactive takes the manual path and InjectHierarchy.
    if (options.context != nullptr && endsActive)
    {
        if (GameObject* const* parent = std::get_if<GameObject*>(&destination))
            return &options.context->CreateObject(**parent, source.Name(), build);
        return &options.context->CreateObject(*std::get<Scene*>(destination), source.Name(), build);
    }

    // The same steps as the container's CreateObject, ending where the copy is to stay inactive.
    GameObject& copy = NewRoot(destination, source.Name());
    copy.SetActive(false);
    try
    {
        build(copy);
    }
    catch (...)
    {
        // A failed build takes its half-filled root away again before the exception goes on to the
        // caller.
        copy.Destroy();
        throw;
    }
    if (options.context != nullptr)
        options.context->InjectHierarchy(copy);
    if (endsActive)
        copy.SetActive(true);
    return &copy;
}

// A template brings its own component registry, whereas Clone is given one by its caller.
GameObject* CopyOfTemplate(const Template& templ, const Destination& destination, const InstanceOptions& options)
{
    const GameObject* root = templ.Root();
    if (root == nullptr)
    {
        ENGINE_LOG_ERROR("Template '", templ.Path(),
                         "' cannot be instantiated: its objects are gone with the world that held them");
        return nullptr;
    }
    return CopyOf(*root, templ.ComponentTypes(), destination, options);
}

} // namespace

void CopyTreeInto(const GameObject& source, GameObject& target, const ComponentRegistry& types)
{
    // On a live target each new component would be called back before its fields and references are copied.
    if (!ENGINE_ASSERT(!target.ActiveInHierarchy(), "a tree is copied into an object that is inactive in hierarchy"))
        return;
    ObjectRemap remap;
    std::vector<CopiedComponent> components;
    // target is passed twice: the recursion replaces the first with each child copy, while the
    // second stays the root that must be skipped.
    MirrorObject(source, target, target, types, remap, components);
    // Objects are inactive, so setting the flag runs nothing; a disabled copy stays disabled once activated.
    for (const CopiedComponent& copied : components)
    {
        copied.entry->copy(*copied.original, *copied.copy, remap);
        copied.copy->SetEnabled(copied.original->Enabled());
    }
}

GameObject* Instantiate(const Template& templ, GameObject& parent, const InstanceOptions& options)
{
    return CopyOfTemplate(templ, &parent, options);
}

GameObject* Instantiate(const Template& templ, Scene& scene, const InstanceOptions& options)
{
    return CopyOfTemplate(templ, &scene, options);
}

// Sets both halves of the pose, so of the template root's local transform only the scale survives.
GameObject* Instantiate(const Template& templ, GameObject& parent, const glm::vec3& position, const glm::quat& rotation,
                        IObjectInjector& context)
{
    return CopyOfTemplate(templ, &parent, InstanceOptions{position, rotation, false, &context});
}

GameObject* Instantiate(const Template& templ, Scene& scene, const glm::vec3& position, const glm::quat& rotation,
                        IObjectInjector& context)
{
    return CopyOfTemplate(templ, &scene, InstanceOptions{position, rotation, false, &context});
}

// The empty position and rotation keep the template root's local pose; the inactive flag keeps
// CopyOf away from the activating path.
GameObject* InstantiateInactive(const Template& templ, GameObject& parent, IObjectInjector& context)
{
    return CopyOfTemplate(templ, &parent, InstanceOptions{std::nullopt, std::nullopt, true, &context});
}

GameObject* Clone(const GameObject& original, GameObject& parent, const ComponentRegistry& types,
                  const InstanceOptions& options)
{
    return CopyOf(original, types, &parent, options);
}

GameObject* Clone(const GameObject& original, Scene& scene, const ComponentRegistry& types,
                  const InstanceOptions& options)
{
    return CopyOf(original, types, &scene, options);
}

} // namespace engine
