/*
 * Words the chain of requests behind a resolution for error messages, and tells whether its first
 * link is of a given class. Describe starts at the innermost request and follows cause outwards,
 * while InjectsInto looks at the innermost alone.
 */
#include "engine/di/detail/Requester.h"

#include "engine/base/Log.h"
#include "engine/base/TypeNames.h"
#include "engine/di/Container.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include <typeinfo>
#include <vector>

namespace engine::detail
{

namespace
{

std::string ObjectPath(const GameObject& object)
{
    // The climb collects the leaf first, so the path is joined in reverse: Leader, Squad becomes
    // "Squad/Leader".
    std::vector<const GameObject*> chain;
    for (const GameObject* at = &object; at != nullptr; at = at->Parent())
        chain.push_back(at);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (!path.empty())
            path += '/';
        path += (*it)->Name();
    }
    return path;
}

std::string DescribeOne(const Requester& requester)
{
    // The kind decides which pointers are read, and they are dereferenced unchecked: whoever fills
    // a Requester must set those its kind needs.
    switch (requester.kind)
    {
    case Requester::Kind::Caller:
        return "a direct request";
    case Requester::Kind::Component:
        return Concat(requester.component->TypeName(), " on '", ObjectPath(requester.component->Owner()), "'");
    case Requester::Kind::Plain:
        return Concat("'", ReadableTypeName(*requester.type), "'");
    case Requester::Kind::Single:
        return Concat("'", ReadableTypeName(*requester.type), "' (a single of '", requester.context->Name(), "')");
    case Requester::Kind::Transient:
        return Concat("'", ReadableTypeName(*requester.type), "' (a new one from '", requester.context->Name(), "')");
    case Requester::Kind::Binding:
        return Concat("the binding of '", ReadableTypeName(*requester.type), "' in '", requester.context->Name(), "'");
    }
    return "an unknown requester";
}

} // namespace

std::string Describe(const Requester& requester)
{
    std::string text = DescribeOne(requester);
    // A single Foo made for a Probe reads "'Foo' (a single of 'Project'), for Probe on
    // 'Squad/Leader'".
    for (const Requester* cause = requester.cause; cause != nullptr; cause = cause->cause)
        text += ", for " + DescribeOne(*cause);
    return text;
}

bool InjectsInto(const Requester& requester, const std::type_info& target)
{
    switch (requester.kind)
    {
    case Requester::Kind::Component:
        // typeid of the dereferenced component gives its run-time class, so a class derived from
        // target does not match.
        return typeid(*requester.component) == target;
    case Requester::Kind::Plain:
    case Requester::Kind::Single:
    case Requester::Kind::Transient:
        return *requester.type == target;
    case Requester::Kind::Caller:
    case Requester::Kind::Binding:
        return false;
    }
    return false;
}

} // namespace engine::detail
