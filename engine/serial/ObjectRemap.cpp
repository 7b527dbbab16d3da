#include "engine/serial/ObjectRemap.h"

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

namespace engine
{

void ObjectRemap::Add(const Object& original, Object& copy)
{
    m_Copies[&original] = &copy;
}

Object* ObjectRemap::Map(Object* original) const
{
    if (original == nullptr)
        return nullptr;
    if (const auto found = m_Copies.find(original); found != m_Copies.end())
        return found->second;

    // A component whose object was cloned but which has no recorded copy was left out of the clone: pointing back
    // at the original would tie the copy to it, and guessing by position could pick another component.
    const auto* component = dynamic_cast<const Component*>(original);
    if (component != nullptr && m_Copies.contains(&component->Owner()))
        return nullptr;
    return original;
}

bool ObjectRemap::Contains(const Object& original) const
{
    return m_Copies.contains(&original);
}

} // namespace engine
