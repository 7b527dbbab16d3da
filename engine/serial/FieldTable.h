#pragma once

#include "engine/base/Assert.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/IObjectReferences.h"
#include "engine/serial/Json.h"
#include "engine/serial/ObjectRemap.h"
#include "engine/serial/detail/FieldTraits.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{

template <typename Base>
class TypeRegistry;
template <typename T, typename F, typename Base>
class PolymorphicFieldEntry;

namespace detail
{

// One declared field of T, type-erased so a table can hold fields of every kind.
template <typename T>
class FieldEntryBase
{
public:
    explicit FieldEntryBase(std::string key)
        : m_Key(std::move(key))
    {
    }
    virtual ~FieldEntryBase() = default;
    FieldEntryBase(const FieldEntryBase&) = delete;
    FieldEntryBase& operator=(const FieldEntryBase&) = delete;

    [[nodiscard]] const std::string& Key() const { return m_Key; }
    [[nodiscard]] virtual bool IsRequired() const = 0;
    // key is the member's full key for messages ("waves[2].count").
    virtual void Read(T& target, const Json& value, FieldReadContext& context, const std::string& key) const = 0;
    [[nodiscard]] virtual Json Write(const T& source, const IObjectReferences* ids) const = 0;
    virtual void Copy(const T& from, T& to, const ObjectRemap& remap) const = 0;

private:
    std::string m_Key;
};

// The fields a base class declares, offered to a derived class's table.
template <typename T, typename Base>
class BaseFieldEntry final : public FieldEntryBase<T>
{
public:
    explicit BaseFieldEntry(const FieldEntryBase<Base>& inner)
        : FieldEntryBase<T>(inner.Key())
        , m_Inner(inner)
    {
    }

    [[nodiscard]] bool IsRequired() const override { return m_Inner.IsRequired(); }
    void Read(T& target, const Json& value, FieldReadContext& context, const std::string& key) const override
    {
        m_Inner.Read(static_cast<Base&>(target), value, context, key);
    }
    [[nodiscard]] Json Write(const T& source, const IObjectReferences* ids) const override
    {
        return m_Inner.Write(static_cast<const Base&>(source), ids);
    }
    void Copy(const T& from, T& to, const ObjectRemap& remap) const override
    {
        m_Inner.Copy(static_cast<const Base&>(from), static_cast<Base&>(to), remap);
    }

private:
    const FieldEntryBase<Base>& m_Inner; // an entry of FieldsOf<Base>(), which lives for the whole run
};

} // namespace detail

/// One declared field: its content key, the member it fills and its validation, declared in a chain:
///     fields.Add("clipSize", &AmmoClip::clipSize).AtLeast(1);
/// Validation applies to the values the field holds: for a list, map or optional, to each element.
template <typename T, typename F>
class FieldEntry final : public detail::FieldEntryBase<T>
{
public:
    using Leaf = detail::LeafOf<F>;

    FieldEntry(std::string key, F T::*member)
        : detail::FieldEntryBase<T>(std::move(key))
        , m_Member(member)
    {
    }

    FieldEntry& AtLeast(Leaf minimum) requires detail::OrderedLeaf<Leaf>
    {
        m_Rules.minimum = minimum;
        ENGINE_ASSERT(!m_Rules.maximum || !(*m_Rules.maximum < minimum), "the minimum of a field exceeds its maximum");
        return *this;
    }
    FieldEntry& AtMost(Leaf maximum) requires detail::OrderedLeaf<Leaf>
    {
        m_Rules.maximum = maximum;
        ENGINE_ASSERT(!m_Rules.minimum || !(maximum < *m_Rules.minimum), "the maximum of a field is below its minimum");
        return *this;
    }
    // Both ends included.
    FieldEntry& Range(Leaf minimum, Leaf maximum) requires detail::OrderedLeaf<Leaf>
    {
        ENGINE_ASSERT(!(maximum < minimum), "a field's range ends below its start");
        m_Rules.minimum = minimum;
        m_Rules.maximum = maximum;
        return *this;
    }
    FieldEntry& OneOf(std::initializer_list<Leaf> allowed) requires detail::ChoiceLeaf<Leaf>
    {
        m_Rules.allowed.assign(allowed.begin(), allowed.end());
        return *this;
    }
    // The string, list or map must hold something.
    FieldEntry& NotEmpty() requires detail::Emptiable<F>
    {
        m_Rules.notEmpty = true;
        return *this;
    }
    // The member must be present. A reference (object, component or asset) must also be non-null and resolve.
    // Missing, it is reported and the component being read is disabled.
    FieldEntry& Required()
    {
        m_Rules.required = true;
        return *this;
    }

    [[nodiscard]] bool IsRequired() const override { return m_Rules.required; }
    void Read(T& target, const Json& value, FieldReadContext& context, const std::string& key) const override
    {
        (void)detail::ReadValue(target.*m_Member, value, context, key, m_Rules, m_Rules.notEmpty);
    }
    [[nodiscard]] Json Write(const T& source, const IObjectReferences* ids) const override
    {
        return detail::WriteValue(source.*m_Member, ids);
    }
    void Copy(const T& from, T& to, const ObjectRemap& remap) const override
    {
        detail::CopyValue(from.*m_Member, to.*m_Member, remap);
    }

private:
    F T::*m_Member;
    detail::FieldRules<Leaf> m_Rules;
};

/// The authored fields of T, declared once in T's `static void DeclareFields(engine::FieldTable<T>& fields)` and
/// got through FieldsOf<T>(). It reads JSON objects into T (validating every value), writes T as a JSON object in
/// declaration order, and copies one T into another with references remapped.
///
/// Field kinds: bool; integers (range-checked); float and double (finite only; a float is written as the shortest
/// text that reads back to the same float); std::string; enums with EnumNames (by name, or a declared number);
/// glm vec2/3/4 as [x, y, ...]; glm::quat as [x, y, z, w] (normalised on reading when off unit length by more than
/// rounding) or as Euler degrees [x, y, z] (engine::Euler), always written as [x, y, z, w] so it reads back exactly;
/// engine::Color as [r, g, b, a] or "#RRGGBB" / "#RRGGBBAA"; engine::Color32 the same with channels of whole numbers
/// 0 to 255, written as [r, g, b, a]; structs with DeclareFields (their own or a base's) as
/// objects; std::optional (null is none); std::vector as lists; std::map, std::unordered_map and
/// std::vector<std::pair<K, V>> (insertion-ordered) as objects, with text or integer keys (written as decimal text);
/// Handle<GameObject> and Handle<C> for a component or interface C as the referenced object's "id" (resolved later,
/// see FieldReadContext); std::shared_ptr<A> for an asset A as its logical path; std::shared_ptr<R> for a record R
/// with fields (not an asset) as an object or null, read into a new R every time (a record someone was handed keeps
/// its values) and copied deeply into a new R; and, through a TypeRegistry,
/// std::unique_ptr<Base> and lists of them (see TypeRegistry.h). A struct that holds such a member and is itself
/// the element of a list or a nested field deletes its copy operations (moves defaulted): the copy of a vector of
/// unique_ptr looks copyable to the type traits and only fails where it is instantiated.
///
/// Reading only touches the members the JSON names, so reading into an existing object fills it in place and leaves
/// the rest as it was. A list, map or optional that is named is replaced as a whole; a nested struct is filled in
/// place the same way as the outer one. In a list or map a bad element is reported and left out; the others stay.
template <typename T>
class FieldTable final
{
public:
    FieldTable() = default;
    FieldTable(FieldTable&&) noexcept = default;
    FieldTable& operator=(FieldTable&&) noexcept = default;

    // Declares a field. The member may belong to a base class of T. Keys are unique within a table.
    template <typename F, typename C>
    requires std::is_base_of_v<C, T> FieldEntry<T, F>
    &Add(std::string key, F C::*member);
    // A polymorphic member (std::unique_ptr<Base> or a std::vector of them), read and written through registry,
    // which must outlive the table (registries are static). Defined in TypeRegistry.h.
    template <typename F, typename C, typename Base>
    requires std::is_base_of_v<C, T> PolymorphicFieldEntry<T, F, Base>
    &Add(std::string key, F C::*member, const TypeRegistry<Base>& registry);
    // Declares here every field of FieldsOf<Base>(), in Base's order. A class that declares fields of its own calls
    // this first to keep its base's; one that declares none has its base's fields without it.
    template <typename Base>
    requires std::is_base_of_v<Base, T> &&(!std::is_same_v<Base, T>)void AddBase();

    // Reads every member of object that names a field into target. See FieldReadMode for what is reported.
    void Read(T& target, const Json& object, FieldReadContext& context) const;
    // The fields of source in declaration order. References to objects are written as the ids references gives
    // (null without one).
    [[nodiscard]] Json Write(const T& source, const IObjectReferences* references = nullptr) const;
    // Copies every field: plain values by assignment, asset references shared, object and component references
    // mapped through remap.
    void Copy(const T& from, T& to, const ObjectRemap& remap) const;

    [[nodiscard]] std::size_t Size() const { return m_Entries.size(); }
    [[nodiscard]] bool Has(std::string_view key) const { return Find(key) != nullptr; }

    // Read as a member of an outer object: messages name keys under keyPrefix ("weapon.clipSize"). skipKey is a
    // member the caller has handled (a polymorphic entry's "type").
    void ReadMembers(T& target, const Json& object, FieldReadContext& context, std::string_view keyPrefix,
                     std::string_view skipKey = {}) const;

private:
    template <typename U>
    friend class FieldTable;

    [[nodiscard]] const detail::FieldEntryBase<T>* Find(std::string_view key) const;
    void Append(std::unique_ptr<detail::FieldEntryBase<T>> entry);

    std::vector<std::unique_ptr<detail::FieldEntryBase<T>>> m_Entries;
    std::vector<std::unique_ptr<detail::FieldEntryBase<T>>> m_Refused; // never read, written or copied
};

/// The field table of T, built from T::DeclareFields on first use (thread-safe) and kept for the run. A class that
/// inherits its DeclareFields from a base has that base's fields; one with none at all has an empty table.
template <typename T>
const FieldTable<T>& FieldsOf()
{
    static const FieldTable<T> table = [] {
        FieldTable<T> fields;
        if constexpr (detail::Struct<T>)
            T::DeclareFields(fields);
        else if constexpr (detail::InheritsFields<T>)
            fields.template AddBase<detail::FieldsDeclarer<T>>();
        return fields;
    }();
    return table;
}

template <typename T>
template <typename F, typename C>
requires std::is_base_of_v<C, T> FieldEntry<T, F>
&FieldTable<T>::Add(std::string key, F C::*member)
{
    static_assert(!std::is_const_v<F>, "a field must be assignable");
    F T::*ownMember = member;
    auto entry = std::make_unique<FieldEntry<T, F>>(std::move(key), ownMember);
    FieldEntry<T, F>& added = *entry;
    Append(std::move(entry));
    return added;
}

template <typename T>
template <typename Base>
requires std::is_base_of_v<Base, T> &&(!std::is_same_v<Base, T>)void FieldTable<T>::AddBase()
{
    const FieldTable<Base>& baseFields = FieldsOf<Base>();
    for (const auto& inner : baseFields.m_Entries)
        Append(std::make_unique<detail::BaseFieldEntry<T, Base>>(*inner));
}

template <typename T>
void FieldTable<T>::Append(std::unique_ptr<detail::FieldEntryBase<T>> entry)
{
    // A duplicate key would make the second declaration unreachable and its member silently never read.
    if (!ENGINE_ASSERT(!entry->Key().empty() && Find(entry->Key()) == nullptr, "field keys are non-empty and unique"))
    {
        // Add has handed out a reference to the entry for chained validation: it must outlive that chain.
        m_Refused.push_back(std::move(entry));
        return;
    }
    m_Entries.push_back(std::move(entry));
}

template <typename T>
const detail::FieldEntryBase<T>* FieldTable<T>::Find(std::string_view key) const
{
    for (const auto& entry : m_Entries)
    {
        if (entry->Key() == key)
            return entry.get();
    }
    return nullptr;
}

template <typename T>
void FieldTable<T>::Read(T& target, const Json& object, FieldReadContext& context) const
{
    ReadMembers(target, object, context, {});
}

template <typename T>
void FieldTable<T>::ReadMembers(T& target, const Json& object, FieldReadContext& context, std::string_view keyPrefix,
                                std::string_view skipKey) const
{
    if (!object.is_object())
    {
        context.ReportBadValue(keyPrefix, object, detail::ExpectedButFound("an object", object));
        return;
    }
    std::vector<bool> seen(m_Entries.size(), false);
    for (const auto& [key, value] : object.items())
    {
        if ((keyPrefix.empty() && context.IsReservedKey(key)) || (!skipKey.empty() && key == skipKey))
            continue;
        const std::string fullKey = detail::ChildKey(keyPrefix, key);
        bool known = false;
        for (std::size_t i = 0; i < m_Entries.size(); ++i)
        {
            if (m_Entries[i]->Key() != key)
                continue;
            known = true;
            seen[i] = true;
            m_Entries[i]->Read(target, value, context, fullKey);
            break;
        }
        if (!known)
            context.ReportUnknownKey(fullKey);
    }
    for (std::size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (!seen[i] && m_Entries[i]->IsRequired())
            context.ReportMissingRequired(detail::ChildKey(keyPrefix, m_Entries[i]->Key()), "is missing");
    }
}

template <typename T>
Json FieldTable<T>::Write(const T& source, const IObjectReferences* references) const
{
    Json object = Json::object();
    for (const auto& entry : m_Entries)
        object[entry->Key()] = entry->Write(source, references);
    return object;
}

template <typename T>
void FieldTable<T>::Copy(const T& from, T& to, const ObjectRemap& remap) const
{
    if (&from == &to)
        return;
    for (const auto& entry : m_Entries)
        entry->Copy(from, to, remap);
}

} // namespace engine

#include "engine/serial/detail/FieldValue.h"
