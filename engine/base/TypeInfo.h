#pragma once

#include <string_view>

namespace engine
{

// A value that identifies a type at run time; compare with TypeIdOf<T>().
using TypeId = const void*;

namespace detail
{
template <typename T>
inline constexpr char TypeTag = 0;
}

template <typename T>
[[nodiscard]] constexpr TypeId TypeIdOf()
{
    return &detail::TypeTag<T>;
}

} // namespace engine

// Gives an engine object class its short name (no namespace, no enclosing class), as logs and content files use
// it. Place it first in the class body; it leaves the access at public.
#define ENGINE_TYPE(ClassName)                                                                                         \
public:                                                                                                                \
    static constexpr std::string_view StaticTypeName = #ClassName;                                                     \
    [[nodiscard]] std::string_view TypeName() const override                                                           \
    {                                                                                                                  \
        return StaticTypeName;                                                                                         \
    }                                                                                                                  \
    [[nodiscard]] ::engine::TypeId GetTypeId() const override                                                          \
    {                                                                                                                  \
        return ::engine::TypeIdOf<ClassName>();                                                                        \
    }
