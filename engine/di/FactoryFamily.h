#pragma once

#include "engine/base/TypeInfo.h"

namespace engine
{

/// Opts a class template in as a factory family: an injected method's parameter of type Family<T>, taken by
/// value, is then made anew for each injection by the factory bound with Container::BindFamily<Family>. The
/// factory returns a Seed, whatever T is, and every Family<T> is constructible from that Seed:
///
///     template <>
///     struct engine::FactoryFamily<zentu::GUIReference>
///     {
///         using Seed = zentu::GUIReferenceSeed;
///     };
///
/// The primary template has no Seed, so no other class template is a family.
template <template <typename> class Family>
struct FactoryFamily
{
};

namespace detail
{

template <template <typename> class Family>
inline constexpr char FamilyTag = 0;

// Whether a parameter type is a member Family<T> of a factory family, and of which.
template <typename Value>
struct FamilyMember
{
    static constexpr bool Is = false;
};

template <template <typename> class Family, typename T>
requires requires
{
    typename FactoryFamily<Family>::Seed;
}
struct FamilyMember<Family<T>>
{
    static constexpr bool Is = true;
    static constexpr TypeId Id = &FamilyTag<Family>;
    using Seed = typename FactoryFamily<Family>::Seed;
    using Argument = T;
};

} // namespace detail

// Identifies a factory family at run time.
template <template <typename> class Family>
[[nodiscard]] constexpr TypeId FamilyIdOf()
{
    return &detail::FamilyTag<Family>;
}

} // namespace engine
