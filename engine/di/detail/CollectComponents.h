#pragma once

#include "engine/object/Handle.h"

#include <vector>

namespace engine
{
class Component;
class GameObject;
class ObjectContext;
} // namespace engine

namespace engine::detail
{

// Appends the components of the subtree in walk order (the object's components in order, then each child's
// subtree in sibling order), inactive objects included.
void CollectComponents(GameObject& root, std::vector<Handle<Component>>& out);

// As CollectComponents, but the subtree of an object carrying an ObjectContext is left out and its context appended
// to contexts instead (in walk order), as that context injects it. ownContext: root's own ObjectContext (if any) is
// the one collecting, so root's subtree is walked.
void CollectContextComponents(GameObject& root, std::vector<Handle<Component>>& components,
                              std::vector<Handle<ObjectContext>>& contexts, bool ownContext);

} // namespace engine::detail
