#pragma once

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/base/TypeInfo.h"
#include "engine/serial/FieldTable.h"

#include <concepts>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine
{

/// A closed list of the classes derived from Base that stored data may name. Data only ever picks one of the
/// registered names; anything else is refused and never instantiated, so outside input cannot choose what is
/// built. Each registered class reads and writes its own members through FieldsOf<Derived>().
///
/// An entry is a JSON object that names its class in the type key and holds its fields beside it:
///     {"type": "UseNanoBotAction", "nanobotId": "n1"}
/// Registries are built once at start-up (a function-local static) and only read afterwards.

// How a stored type name is compared with the registered ones.
enum class TypeNameMatch
{
    Whole,
    // Only the part before the first ',' counts, for names written with a qualifier after the class
    // ("Zentu.SpawnPointConfig, Zentu"): another qualifier still names the same class, any other class part is
    // refused. Names are written as registered.
    ClassPart,
};

template <typename Base>
class TypeRegistry final
{
    static_assert(std::is_polymorphic_v<Base>, "a registry tells classes apart by their run-time type");

public:
    // label names the registry in messages ("server actions"); typeKey is the member naming an entry's class.
    explicit TypeRegistry(std::string label, std::string typeKey = "type", TypeNameMatch match = TypeNameMatch::Whole)
        : m_Label(std::move(label))
        , m_TypeKey(std::move(typeKey))
        , m_Match(match)
    {
    }

    // Adds Derived under its stored name. A name or class registered twice is a programming error.
    template <typename Derived>
    requires std::derived_from<Derived, Base> && std::default_initializable<Derived>
    void Register(std::string name);
    // Adds Derived under the name its class declares (ENGINE_TYPE or ENGINE_NAMED in its body).
    template <typename Derived>
    requires std::derived_from<Derived, Base> && std::default_initializable<Derived>
    void Register() { Register<Derived>(std::string(DeclaredTypeName<Derived>())); }

    // A new default instance of the class registered under name; null, with a warning, for any other name.
    [[nodiscard]] std::unique_ptr<Base> Create(std::string_view name) const;
    [[nodiscard]] bool Contains(std::string_view name) const { return FindByName(name) != nullptr; }
    // The stored name of the instance's run-time class; none when that class is not registered (a base class's
    // registration does not count: the stored name must give back the same class).
    [[nodiscard]] std::optional<std::string_view> NameOf(const Base& instance) const;
    template <typename Derived>
    [[nodiscard]] std::optional<std::string_view> NameOf() const;
    [[nodiscard]] const std::string& TypeKey() const { return m_TypeKey; }

    // One entry: the named class made and its fields read. Null, reported as a warning naming key in either mode,
    // when the entry is not an object, names no type or names one that is not registered.
    [[nodiscard]] std::unique_ptr<Base> ReadEntry(const Json& entry, FieldReadContext& context,
                                                  std::string_view key = {}) const;
    // A list of entries in order; the ones ReadEntry refuses are dropped, the rest kept. A value that is not a list
    // is reported and gives an empty list.
    [[nodiscard]] std::vector<std::unique_ptr<Base>> ReadList(const Json& list, FieldReadContext& context,
                                                              std::string_view key = {}) const;
    // {"<type key>": name, fields...}; JSON null, with an error, for an instance of an unregistered class.
    [[nodiscard]] Json WriteEntry(const Base& instance, const IObjectReferences* references = nullptr) const;
    // The entries of list in order; null elements and unregistered classes are left out (an error each).
    [[nodiscard]] Json WriteList(const std::vector<std::unique_ptr<Base>>& list,
                                 const IObjectReferences* references = nullptr) const;
    [[nodiscard]] Json WriteList(const std::vector<std::shared_ptr<Base>>& list,
                                 const IObjectReferences* references = nullptr) const;
    // A new instance of the same class with the fields copied (see FieldTable::Copy); null, with an error, for an
    // unregistered class.
    [[nodiscard]] std::unique_ptr<Base> Clone(const Base& instance, const ObjectRemap& remap) const;

private:
    struct Registration
    {
        std::string name;
        std::type_index type;
        std::unique_ptr<Base> (*create)();
        void (*read)(Base& target, const Json& entry, FieldReadContext& context, std::string_view key,
                     std::string_view typeKey);
        Json (*write)(const Base& source, const IObjectReferences* references);
        void (*copy)(const Base& from, Base& to, const ObjectRemap& remap);
    };

    template <typename List>
    [[nodiscard]] Json WriteAll(const List& list, const IObjectReferences* references) const;
    [[nodiscard]] const Registration* FindByName(std::string_view name) const;
    [[nodiscard]] std::string_view Compared(std::string_view name) const;
    [[nodiscard]] const Registration* FindByType(const std::type_index& type) const;
    void ReportUnregistered(const Base& instance) const;

    std::string m_Label;
    std::string m_TypeKey;
    TypeNameMatch m_Match;
    std::vector<Registration> m_Registrations;
};

/// A field holding one polymorphic value (std::unique_ptr<Base>) or a list of them
/// (std::vector<std::unique_ptr<Base>>, or std::vector<std::shared_ptr<Base>> for a list whose copies share their
/// entries), read and written through a TypeRegistry. A null value or an entry the registry refuses leaves the member
/// as it was (a single value) or drops that entry (a list). Copy makes new entries in either kind of list.
template <typename T, typename F, typename Base>
class PolymorphicFieldEntry final : public detail::FieldEntryBase<T>
{
    static constexpr bool IsSharedList = std::is_same_v<F, std::vector<std::shared_ptr<Base>>>;
    static constexpr bool IsList = std::is_same_v<F, std::vector<std::unique_ptr<Base>>> || IsSharedList;
    static_assert(IsList || std::is_same_v<F, std::unique_ptr<Base>>,
                  "a polymorphic field is a std::unique_ptr<Base> or a std::vector of unique or shared ones");

public:
    PolymorphicFieldEntry(std::string key, F T::*member, const TypeRegistry<Base>& registry)
        : detail::FieldEntryBase<T>(std::move(key))
        , m_Member(member)
        , m_Registry(registry)
    {
    }

    // The list must hold at least one entry after refused ones are dropped.
    PolymorphicFieldEntry& NotEmpty() requires IsList
    {
        m_NotEmpty = true;
        return *this;
    }
    // The member must be present (and, for a single value, name a registered class).
    PolymorphicFieldEntry& Required()
    {
        m_Required = true;
        return *this;
    }

    [[nodiscard]] bool IsRequired() const override { return m_Required; }
    void Read(T& target, const Json& value, FieldReadContext& context, const std::string& key) const override;
    [[nodiscard]] Json Write(const T& source, const IObjectReferences* ids) const override;
    void Copy(const T& from, T& to, const ObjectRemap& remap) const override;

private:
    F T::*m_Member;
    const TypeRegistry<Base>& m_Registry; // static, outlives every table
    bool m_NotEmpty = false;
    bool m_Required = false;
};

template <typename T>
template <typename F, typename C, typename Base>
requires std::is_base_of_v<C, T> PolymorphicFieldEntry<T, F, Base>
&FieldTable<T>::Add(std::string key, F C::*member, const TypeRegistry<Base>& registry)
{
    F T::*ownMember = member;
    auto entry = std::make_unique<PolymorphicFieldEntry<T, F, Base>>(std::move(key), ownMember, registry);
    PolymorphicFieldEntry<T, F, Base>& added = *entry;
    Append(std::move(entry));
    return added;
}

template <typename Base>
template <typename Derived>
requires std::derived_from<Derived, Base> && std::default_initializable<Derived>
void TypeRegistry<Base>::Register(std::string name)
{
    const std::type_index type(typeid(Derived));
    if (!ENGINE_ASSERT(!Compared(name).empty() && FindByName(name) == nullptr && FindByType(type) == nullptr,
                       "each registered class has one unique, non-empty name"))
        return;
    if (!ENGINE_ASSERT(!FieldsOf<Derived>().Has(m_TypeKey), "a registered class has no field named as the type key"))
        return;
    Registration registration{
        std::move(name),
        type,
        []() -> std::unique_ptr<Base> { return std::make_unique<Derived>(); },
        [](Base& target, const Json& entry, FieldReadContext& context, std::string_view key, std::string_view typeKey) {
            FieldsOf<Derived>().ReadMembers(static_cast<Derived&>(target), entry, context, key, typeKey);
        },
        [](const Base& source, const IObjectReferences* references) {
            return FieldsOf<Derived>().Write(static_cast<const Derived&>(source), references);
        },
        [](const Base& from, Base& to, const ObjectRemap& remap) {
            FieldsOf<Derived>().Copy(static_cast<const Derived&>(from), static_cast<Derived&>(to), remap);
        },
    };
    m_Registrations.push_back(std::move(registration));
}

template <typename Base>
auto TypeRegistry<Base>::FindByName(std::string_view name) const -> const Registration*
{
    const std::string_view wanted = Compared(name);
    for (const auto& registration : m_Registrations)
    {
        if (Compared(registration.name) == wanted)
            return &registration;
    }
    return nullptr;
}

template <typename Base>
std::string_view TypeRegistry<Base>::Compared(std::string_view name) const
{
    return m_Match == TypeNameMatch::ClassPart ? name.substr(0, name.find(',')) : name;
}

template <typename Base>
auto TypeRegistry<Base>::FindByType(const std::type_index& type) const -> const Registration*
{
    for (const auto& registration : m_Registrations)
    {
        if (registration.type == type)
            return &registration;
    }
    return nullptr;
}

template <typename Base>
std::unique_ptr<Base> TypeRegistry<Base>::Create(std::string_view name) const
{
    if (const Registration* registration = FindByName(name))
        return registration->create();
    ENGINE_LOG_WARNING(m_Label, ": unknown type ", detail::DescribeValue(Json(std::string(name))), "; nothing is made");
    return nullptr;
}

template <typename Base>
std::optional<std::string_view> TypeRegistry<Base>::NameOf(const Base& instance) const
{
    if (const Registration* registration = FindByType(std::type_index(typeid(instance))))
        return registration->name;
    return std::nullopt;
}

template <typename Base>
template <typename Derived>
std::optional<std::string_view> TypeRegistry<Base>::NameOf() const
{
    if (const Registration* registration = FindByType(std::type_index(typeid(Derived))))
        return registration->name;
    return std::nullopt;
}

template <typename Base>
std::unique_ptr<Base> TypeRegistry<Base>::ReadEntry(const Json& entry, FieldReadContext& context,
                                                    std::string_view key) const
{
    if (!entry.is_object())
    {
        context.ReportDropped(
            key, Concat(detail::ExpectedButFound(Concat("an object naming its \"", m_TypeKey, "\""), entry),
                        "; the entry is dropped"));
        return nullptr;
    }
    const auto typeMember = entry.find(m_TypeKey);
    if (typeMember == entry.end() || !typeMember->is_string())
    {
        context.ReportDropped(key, Concat("the entry has no text \"", m_TypeKey, "\" naming one of the ", m_Label,
                                          "; the entry is dropped"));
        return nullptr;
    }
    const Registration* registration = FindByName(typeMember->template get_ref<const std::string&>());
    if (registration == nullptr)
    {
        context.ReportDropped(key, Concat("unknown type ", detail::DescribeValue(*typeMember), " among the ", m_Label,
                                          "; the entry is dropped"));
        return nullptr;
    }
    std::unique_ptr<Base> instance = registration->create();
    registration->read(*instance, entry, context, key, m_TypeKey);
    return instance;
}

template <typename Base>
std::vector<std::unique_ptr<Base>> TypeRegistry<Base>::ReadList(const Json& list, FieldReadContext& context,
                                                                std::string_view key) const
{
    std::vector<std::unique_ptr<Base>> result;
    if (!list.is_array())
    {
        context.ReportBadValue(key, list, detail::ExpectedButFound("a list", list));
        return result;
    }
    result.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (auto instance = ReadEntry(list[i], context, detail::IndexKey(key, i)))
            result.push_back(std::move(instance));
    }
    return result;
}

template <typename Base>
void TypeRegistry<Base>::ReportUnregistered(const Base& instance) const
{
    ENGINE_LOG_ERROR(m_Label, ": an instance of a class that is not registered (", typeid(instance).name(),
                     ") cannot be written; it is left out");
}

template <typename Base>
Json TypeRegistry<Base>::WriteEntry(const Base& instance, const IObjectReferences* references) const
{
    const Registration* registration = FindByType(std::type_index(typeid(instance)));
    if (registration == nullptr)
    {
        ReportUnregistered(instance);
        return nullptr;
    }
    Json entry = Json::object();
    entry[m_TypeKey] = registration->name;
    Json fields = registration->write(instance, references);
    for (auto& [member, value] : fields.items())
        entry[member] = std::move(value);
    return entry;
}

template <typename Base>
Json TypeRegistry<Base>::WriteList(const std::vector<std::unique_ptr<Base>>& list,
                                   const IObjectReferences* references) const
{
    return WriteAll(list, references);
}

template <typename Base>
Json TypeRegistry<Base>::WriteList(const std::vector<std::shared_ptr<Base>>& list,
                                   const IObjectReferences* references) const
{
    return WriteAll(list, references);
}

template <typename Base>
template <typename List>
Json TypeRegistry<Base>::WriteAll(const List& list, const IObjectReferences* references) const
{
    Json array = Json::array();
    for (const auto& instance : list)
    {
        if (!instance)
        {
            ENGINE_LOG_ERROR(m_Label, ": a null entry cannot be written; it is left out");
            continue;
        }
        Json entry = WriteEntry(*instance, references);
        if (!entry.is_null())
            array.push_back(std::move(entry));
    }
    return array;
}

template <typename Base>
std::unique_ptr<Base> TypeRegistry<Base>::Clone(const Base& instance, const ObjectRemap& remap) const
{
    const Registration* registration = FindByType(std::type_index(typeid(instance)));
    if (registration == nullptr)
    {
        ReportUnregistered(instance);
        return nullptr;
    }
    std::unique_ptr<Base> copy = registration->create();
    registration->copy(instance, *copy, remap);
    return copy;
}

template <typename T, typename F, typename Base>
void PolymorphicFieldEntry<T, F, Base>::Read(T& target, const Json& value, FieldReadContext& context,
                                             const std::string& key) const
{
    if constexpr (IsList)
    {
        if (!value.is_array())
        {
            context.ReportBadValue(key, value, detail::ExpectedButFound("a list", value), m_Required);
            return;
        }
        auto list = m_Registry.ReadList(value, context, key);
        if (m_NotEmpty && list.empty())
        {
            context.ReportBadValue(key, value, "must not be empty", m_Required);
            return;
        }
        if constexpr (IsSharedList)
            target.*m_Member = F(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
        else
            target.*m_Member = std::move(list);
    }
    else
    {
        if (value.is_null())
        {
            if (m_Required)
                context.ReportMissingRequired(key, "is null");
            else
                (target.*m_Member).reset();
            return;
        }
        if (auto instance = m_Registry.ReadEntry(value, context, key))
            target.*m_Member = std::move(instance);
        else if (m_Required)
            context.ReportMissingRequired(key, "names no known type");
    }
}

template <typename T, typename F, typename Base>
Json PolymorphicFieldEntry<T, F, Base>::Write(const T& source, const IObjectReferences* ids) const
{
    const F& value = source.*m_Member;
    if constexpr (IsList)
        return m_Registry.WriteList(value, ids);
    else
        return value ? m_Registry.WriteEntry(*value, ids) : Json(nullptr);
}

template <typename T, typename F, typename Base>
void PolymorphicFieldEntry<T, F, Base>::Copy(const T& from, T& to, const ObjectRemap& remap) const
{
    const F& value = from.*m_Member;
    if constexpr (IsList)
    {
        F copies;
        copies.reserve(value.size());
        for (const auto& instance : value)
        {
            if (instance)
            {
                if (auto copy = m_Registry.Clone(*instance, remap))
                    copies.push_back(std::move(copy));
            }
        }
        to.*m_Member = std::move(copies);
    }
    else
    {
        to.*m_Member = value ? m_Registry.Clone(*value, remap) : nullptr;
    }
}

} // namespace engine
