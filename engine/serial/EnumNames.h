#pragma once

#include <concepts>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine
{

template <typename E>
struct EnumName
{
    E value;
    std::string_view name;
};

/// The content names of an enum, declared once next to it so content, records and logs spell them the same way:
///
///     template <>
///     struct engine::EnumNames<zentu::WeaponState>
///     {
///         static constexpr engine::EnumName<zentu::WeaponState> entries[] = {
///             {zentu::WeaponState::Idle, "Idle"}, {zentu::WeaponState::Reloading, "Reloading"}};
///     };
///
/// Fields of such an enum are written as the name and read from the name (case-sensitive) or from the number of a
/// declared enumerator. A value with no name is written as its number; records (read Tolerant) take any number the
/// underlying type holds, so they read back as written, while authored content must use a declared one.
template <typename E>
struct EnumNames;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires
{
    {std::span(EnumNames<E>::entries)};
};

template <NamedEnum E>
[[nodiscard]] constexpr std::optional<std::string_view> EnumToName(E value)
{
    for (const auto& entry : EnumNames<E>::entries)
    {
        if (entry.value == value)
            return entry.name;
    }
    return std::nullopt;
}

template <NamedEnum E>
[[nodiscard]] constexpr std::optional<E> EnumFromName(std::string_view name)
{
    for (const auto& entry : EnumNames<E>::entries)
    {
        if (entry.name == name)
            return entry.value;
    }
    return std::nullopt;
}

// The declared enumerator with this underlying number; none when no declared name has it.
template <NamedEnum E, std::integral N>
[[nodiscard]] constexpr std::optional<E> EnumFromNumber(N number)
{
    for (const auto& entry : EnumNames<E>::entries)
    {
        if (std::cmp_equal(static_cast<std::underlying_type_t<E>>(entry.value), number))
            return entry.value;
    }
    return std::nullopt;
}

} // namespace engine
