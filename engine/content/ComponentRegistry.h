#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/serial/FieldTable.h"
#include "engine/serial/Json.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace engine
{

/// The closed list of component types that content files may name, by their short type name (ENGINE_TYPE). A
/// file naming any other type gets a warning and that component is skipped: content never chooses code that was
/// not registered. Each entry knows how to add its component, read its authored fields from a file and copy them
/// from one instance to another. Filled once at start-up, then read only; copies of it are independent.
class ComponentRegistry final
{
public:
    // What the registry knows of one type; plain function pointers, valid for the whole run.
    struct Entry
    {
        std::string_view typeName;
        TypeId type = nullptr;
        // Adds a new component of the type; callbacks follow the usual rules (none on an inactive object).
        Component& (*add)(GameObject& object) = nullptr;
        // Reads a "fields" object into a component of the type.
        void (*read)(Component& component, const Json& fields, FieldReadContext& context) = nullptr;
        // Copies the authored fields from one component of the type to another, references mapped through remap.
        void (*copy)(const Component& from, Component& to, const ObjectRemap& remap) = nullptr;
    };

    // T derives from Component, names itself with ENGINE_TYPE and can be made without arguments; its authored
    // fields are those of FieldsOf<T>(). Registering a second type under a name already taken is refused (an
    // error logged, the first stays); registering the same type again changes nothing.
    template <typename T>
    void Register();
    // Takes an entry of another registry (a template keeps the entries of the types its tree uses).
    void Add(const Entry& entry);
    void AddAll(const ComponentRegistry& other);

    [[nodiscard]] const Entry* Find(std::string_view typeName) const;
    [[nodiscard]] const Entry* Find(TypeId type) const;
    [[nodiscard]] std::size_t Count() const { return m_ByName.size(); }

private:
    std::unordered_map<std::string_view, Entry> m_ByName;
    std::unordered_map<TypeId, std::string_view> m_NameOfType;
};

template <typename T>
void ComponentRegistry::Register()
{
    static_assert(std::is_base_of_v<Component, T>, "registered types are components");
    static_assert(!std::is_abstract_v<T> && std::is_default_constructible_v<T>,
                  "a registered component can be made without arguments");
    // An inherited ENGINE_TYPE would file the type under its base class's name.
    static_assert(std::is_same_v<decltype(&T::GetTypeId), TypeId (T::*)() const>,
                  "a registered component names itself with ENGINE_TYPE in its own class body");
    Entry entry;
    entry.typeName = T::StaticTypeName;
    entry.type = TypeIdOf<T>();
    entry.add = [](GameObject& object) -> Component& { return object.AddComponent<T>(); };
    entry.read = [](Component& component, const Json& fields, FieldReadContext& context) {
        FieldsOf<T>().Read(static_cast<T&>(component), fields, context);
    };
    entry.copy = [](const Component& from, Component& to, const ObjectRemap& remap) {
        FieldsOf<T>().Copy(static_cast<const T&>(from), static_cast<T&>(to), remap);
    };
    Add(entry);
}

} // namespace engine
