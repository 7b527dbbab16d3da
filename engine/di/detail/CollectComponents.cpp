/*
 * Flattens an object subtree into lists of handles, parents before children. Both walks append
 * without clearing, so a caller reusing a vector must clear it first.
 */
#include "engine/di/detail/CollectComponents.h"

#include "engine/di/ObjectContext.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

namespace engine::detail
{

void CollectComponents(GameObject& root, std::vector<Handle<Component>>& out)
{
    for (std::size_t i = 0; i < root.ComponentCount(); ++i)
        out.emplace_back(root.ComponentAt(i));
    for (std::size_t i = 0; i < root.ChildCount(); ++i)
        CollectComponents(root.Child(i), out);
}

void CollectContextComponents(GameObject& root, std::vector<Handle<Component>>& components,
                              std::vector<Handle<ObjectContext>>& contexts, bool ownContext)
{
    if (!ownContext)
    {
        if (ObjectContext* context = root.GetComponent<ObjectContext>())
        {
            // The walk stops here: contexts nested deeper are not recorded, as this one finds them
            // when it injects its own subtree.
            contexts.emplace_back(context);
            return;
        }
    }
    for (std::size_t i = 0; i < root.ComponentCount(); ++i)
        components.emplace_back(root.ComponentAt(i));
    // Only the starting object can be the collecting context, so children pass false.
    for (std::size_t i = 0; i < root.ChildCount(); ++i)
        CollectContextComponents(root.Child(i), components, contexts, false);
}

} // namespace engine::detail
