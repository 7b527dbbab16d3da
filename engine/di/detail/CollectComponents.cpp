#include "engine/di/detail/CollectComponents.h"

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

} // namespace engine::detail
