#pragma once

#include "engine/base/TypeInfo.h"

namespace engine
{

class Container;
class GameObject;
class Object;

/// What a factory family's factory is told about the one injection it makes a value for. Valid for the duration
/// of the factory call; a factory that keeps it (a reference that resolves later) copies it.
struct InjectContext
{
    TypeId requestedType = nullptr; // T of the Family<T> asked for
    Object* target = nullptr; // the component being injected; null for a plain object or a single
    GameObject* targetObject = nullptr; // the target's object; null when there is no target
    Container* container = nullptr; // the context injecting the target
};

} // namespace engine
