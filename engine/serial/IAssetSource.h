#pragma once

#include "engine/serial/Asset.h"

#include <memory>
#include <string_view>

namespace engine
{

/// Where assets named by logical path come from: what field tables load an asset reference through. The content
/// module's Resources is the one the game uses.
class IAssetSource
{
public:
    virtual ~IAssetSource() = default;

    // Untyped: none (logged, naming expectedType) when the path is refused, missing or unreadable.
    [[nodiscard]] virtual std::shared_ptr<Asset> LoadAny(std::string_view path,
                                                         std::string_view expectedType = "Asset") = 0;

    // Typed load: none (and a log line naming the path and T) when the path is refused, missing, unreadable or of
    // another type. T is an Asset class with ENGINE_TYPE; a base class accepts every asset derived from it.
    template <typename T>
    [[nodiscard]] std::shared_ptr<T> Load(std::string_view path);

protected:
    // Logs that the asset at path is not the expected type.
    virtual void ReportWrongType(std::string_view path, std::string_view expectedType, const Asset& found) const = 0;
};

template <typename T>
std::shared_ptr<T> IAssetSource::Load(std::string_view path)
{
    std::shared_ptr<Asset> asset = LoadAny(path, T::StaticTypeName);
    if (!asset)
        return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(asset);
    if (!typed)
        ReportWrongType(path, T::StaticTypeName, *asset);
    return typed;
}

} // namespace engine
