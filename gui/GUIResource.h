#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/serial/Asset.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine
{
class Template;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

// The template of a window that a menu makes on demand when its scene has none: a data asset at
// "GUIReferences/<window class>", read by GUIMenu.
class GUIResource final : public engine::Asset
{
    ENGINE_TYPE(GUIResource)

public:
    static constexpr std::string_view Folder = "GUIReferences/";

    std::shared_ptr<engine::Template> reference; // its root carries the window

    static void DeclareFields(engine::FieldTable<GUIResource>& fields);

    // "GUIReferences/" and the window class's short name (no namespace): "GUIReferences/ConfirmDialog".
    [[nodiscard]] static std::string GetPath(std::string_view windowTypeName);
    template <typename T>
    [[nodiscard]] static std::string GetPath()
    {
        return GetPath(T::StaticTypeName);
    }
};

} // namespace zentu
