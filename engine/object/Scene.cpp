#include "engine/object/Scene.h"

#include "engine/object/GameObject.h"
#include "engine/object/SceneOperation.h"

namespace engine
{

Scene::Scene(World& world, std::string name, bool persistent)
    : m_World(&world)
    , m_Name(std::move(name))
    , m_Persistent(persistent)
{
}

Scene::~Scene()
{
    // The objects go while the callback lists they may still be in are whole. They leave the list first: a held
    // template tree may hold the last reference to another template, whose release looks for its root here.
    m_Roots.Clear();
}

GameObject& Scene::CreateObject(std::string name)
{
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    object->m_ActiveInHierarchy = IsLoaded();
    return m_Roots.PushBack(std::move(object));
}

std::vector<GameObject*> Scene::Roots() const
{
    std::vector<GameObject*> roots;
    roots.reserve(m_Roots.Size());
    for (GameObject& root : m_Roots)
        roots.push_back(&root);
    return roots;
}

std::size_t Scene::ObjectCount() const
{
    std::size_t count = 0;
    const auto countBelow = [&count](auto& self, const GameObject& object) -> void {
        ++count;
        for (std::size_t i = 0; i < object.ChildCount(); ++i)
            self(self, object.Child(i));
    };
    for (const GameObject& root : m_Roots)
        countBelow(countBelow, root);
    return count;
}

GameObject* Scene::FindObject(std::string_view name) const
{
    const auto find = [name](auto& self, GameObject& object) -> GameObject* {
        if (object.IsHidden())
            return nullptr;
        if (object.Name() == name)
            return &object;
        for (std::size_t i = 0; i < object.ChildCount(); ++i)
        {
            if (GameObject* found = self(self, object.Child(i)))
                return found;
        }
        return nullptr;
    };
    for (GameObject& root : m_Roots)
    {
        if (GameObject* found = find(find, root))
            return found;
    }
    return nullptr;
}

bool Scene::FreeHeldRoot(GameObject& root)
{
    if (!m_Holder || !m_Roots.Contains(root))
        return false;
    // Out of the list before it goes, for the same reason as in the destructor.
    std::unique_ptr<GameObject> freed = m_Roots.Take(root);
    freed.reset();
    return true;
}

void Scene::DeactivateRoots()
{
    for (GameObject* root : Roots())
        root->SetActive(false);
}

} // namespace engine
