#include "engine/content/Template.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"

#include <utility>

namespace engine
{

Template::Template(GameObject& root, ComponentRegistry types)
    : m_Root(root)
    , m_Types(std::make_unique<const ComponentRegistry>(std::move(types)))
{
}

Template::~Template()
{
    // Only a tree that still sits in a holder scene is ours to free; FreeHeldRoot refuses anything else.
    if (GameObject* root = m_Root.Get())
        root->GetScene()->FreeHeldRoot(*root);
}

} // namespace engine
