#pragma once

#include <string>
#include <typeinfo>

namespace engine
{
class Component;
class Container;
} // namespace engine

namespace engine::detail
{

// Who asks for a resolution, kept only to word errors: the object being injected, or something made on the way
// (a single, a new component, the owner of a member binding) together with the request that led there. Lives on
// the stack for the duration of one injection; nothing is formatted unless an error is reported.
struct Requester
{
    enum class Kind
    {
        Caller, // code calling Resolve on a container
        Component, // a component being injected
        Plain, // a plain object being injected
        Single, // a single being made by a context
        Transient, // a new instance being made by a transient binding
        Binding, // a member binding resolving its owner
    };

    Kind kind = Kind::Caller;
    const Component* component = nullptr; // Component
    const std::type_info* type =
        nullptr; // Plain: its class; Single, Transient: the class made; Binding: the type bound
    const Container* context = nullptr; // Single, Transient and Binding: the context they belong to
    const Requester* cause = nullptr; // the request that led here, if any
};

// "Probe on 'Squad/Leader'", "'Foo' (a single of 'Project'), for Probe on 'Squad/Leader'" and the like.
[[nodiscard]] std::string Describe(const Requester& requester);

// Whether the object being injected for this request (a component, a plain object, or an instance being made) is
// of exactly the class target; false for a direct request and for a member binding resolving its owner.
[[nodiscard]] bool InjectsInto(const Requester& requester, const std::type_info& target);

} // namespace engine::detail
