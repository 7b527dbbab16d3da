#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace engine
{

// A value that identifies a type at run time; compare with TypeIdOf<T>().
using TypeId = const void*;

namespace detail
{
template <typename T>
inline constexpr char TypeTag = 0;

// Type names put together at compile time, for class templates: "GetDataServerAction" "<" "PlayerData" ">".
template <const std::string_view&... Parts>
struct JoinedTypeName
{
    static constexpr std::size_t Size = (Parts.size() + ... + 0);
    static constexpr std::array<char, Size + 1> Characters = [] {
        std::array<char, Size + 1> joined{};
        std::size_t at = 0;
        ((std::copy(Parts.begin(), Parts.end(), joined.begin() + static_cast<std::ptrdiff_t>(at)), at += Parts.size()),
         ...);
        return joined;
    }();
    static constexpr std::string_view Value{Characters.data(), Size};
};
inline constexpr std::string_view TemplateOpen = "<";
inline constexpr std::string_view TemplateClose = ">";
} // namespace detail

template <typename T>
[[nodiscard]] constexpr TypeId TypeIdOf()
{
    return &detail::TypeTag<T>;
}

// A class that names itself in its own body (ENGINE_TYPE, ENGINE_NAMED or ENGINE_TEMPLATE_TYPE), not through a base
// class: a derived class that forgot would otherwise pass for its base under the base's name.
template <typename T>
concept DeclaresTypeName = requires
{
    typename T::TypeNameOwner;
}
&&std::is_same_v<typename T::TypeNameOwner, T>;

// The short name T declares: what stored keys, logs and content files call T. Compiling fails for a class that
// does not declare its own.
template <typename T>
[[nodiscard]] constexpr std::string_view DeclaredTypeName()
{
    static_assert(DeclaresTypeName<T>,
                  "the class declares its own name with ENGINE_TYPE, ENGINE_NAMED or ENGINE_TEMPLATE_TYPE in its body");
    return T::StaticTypeName;
}

} // namespace engine

// Gives a class its short name (no namespace, no enclosing class), as stored keys and logs use it: for records and
// other classes without a virtual TypeName. Place it first in the class body; it leaves the access at public.
#define ENGINE_NAMED(ClassName)                                                                                        \
public:                                                                                                                \
    using TypeNameOwner = ClassName;                                                                                   \
    static constexpr std::string_view StaticTypeName = #ClassName;

// Gives an engine object class (or any class whose base declares TypeName and GetTypeId virtual: assets, events,
// server actions) its short name, as logs and content files use it. Place it first in the class body; it leaves the
// access at public.
#define ENGINE_TYPE(ClassName)                                                                                         \
    ENGINE_NAMED(ClassName)                                                                                            \
    [[nodiscard]] std::string_view TypeName() const override                                                           \
    {                                                                                                                  \
        return StaticTypeName;                                                                                         \
    }                                                                                                                  \
    [[nodiscard]] ::engine::TypeId GetTypeId() const override                                                          \
    {                                                                                                                  \
        return ::engine::TypeIdOf<ClassName>();                                                                        \
    }

// ENGINE_TYPE for a class template of one type argument, which declares its own name: the template's name with the
// argument's ("GetDataServerAction<DatabasePlayerData>").
#define ENGINE_TEMPLATE_TYPE(ClassName, Argument)                                                                      \
public:                                                                                                                \
    using TypeNameOwner = ClassName;                                                                                   \
    static_assert(::engine::DeclaresTypeName<Argument>, "the argument of a named template declares its own name");     \
    static constexpr std::string_view TemplateTypeName = #ClassName;                                                   \
    static constexpr std::string_view StaticTypeName =                                                                 \
        ::engine::detail::JoinedTypeName<TemplateTypeName, ::engine::detail::TemplateOpen, Argument::StaticTypeName,   \
                                         ::engine::detail::TemplateClose>::Value;                                      \
    [[nodiscard]] std::string_view TypeName() const override                                                           \
    {                                                                                                                  \
        return StaticTypeName;                                                                                         \
    }                                                                                                                  \
    [[nodiscard]] ::engine::TypeId GetTypeId() const override                                                          \
    {                                                                                                                  \
        return ::engine::TypeIdOf<ClassName>();                                                                        \
    }
