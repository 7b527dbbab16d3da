#pragma once

#include "engine/object/Handle.h"

#include <vector>

namespace engine
{
class Component;
class GameObject;
} // namespace engine

namespace engine::detail
{

// Appends the components of the subtree in walk order (the object's components in order, then each child's
// subtree in sibling order), inactive objects included.
void CollectComponents(GameObject& root, std::vector<Handle<Component>>& out);

} // namespace engine::detail
