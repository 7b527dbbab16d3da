#pragma once

#include "gui/pools/BasicGuiPool.h"

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"

#include <memory>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine
{
class Container;
class Injector;
class Transform;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

class Scene;

// The pooled list items of one menu, by the exact class of the item's component: the screens' recycled lists
// rent their cards and tiles here and give them back when the list frees them. On the menu root, bound by the
// menu's installer; its pools and their idle items live under its own object and go with it.
class GuiPool final : public engine::Component
{
    ENGINE_TYPE(GuiPool)

public:
    // One pool per item class; the first pool of a class serves, a later one is refused when injected.
    std::vector<std::unique_ptr<BasicGuiPool>> pools;

    static void DeclareFields(engine::FieldTable<GuiPool>& fields);
    void InjectDependencies(engine::Injector& injector) override;

    // An item from the pool of exactly T, moved under instanciateUnderParent (keeping its world placement) when
    // one is given, then activated. None when no pool holds T ("#GuiPool# doesnt contain type: T") or a
    // size-limited pool has every item out.
    template <typename T>
    [[nodiscard]] T* Rent(engine::Transform* instanciateUnderParent = nullptr)
    {
        return static_cast<T*>(RentOf(typeid(T), T::StaticTypeName, instanciateUnderParent));
    }
    // Gives an item back to the pool of its own exact class, which deactivates it. An item of a class without a
    // pool (a subclass of a pooled class included) is left as it is, without a word. Throws std::invalid_argument
    // for none.
    void Return(engine::Component* item);
    // The component T's pool copies; none, with "#GuiPool# doesnt contain type: T", when no pool holds T.
    template <typename T>
    [[nodiscard]] const T* GetPrefab() const
    {
        return static_cast<const T*>(PrefabOf(typeid(T), T::StaticTypeName));
    }

private:
    void Construct(Scene& scene);
    [[nodiscard]] static engine::Container* SceneContainer(const Scene& scene);
    [[nodiscard]] BasicGuiPool* Find(const std::type_info& type, std::string_view typeName) const;
    [[nodiscard]] engine::Component* RentOf(const std::type_info& type, std::string_view typeName,
                                            engine::Transform* parent);
    [[nodiscard]] const engine::Component* PrefabOf(const std::type_info& type, std::string_view typeName) const;

    std::unordered_map<std::type_index, BasicGuiPool*> m_Pools; // into pools
};

} // namespace zentu
