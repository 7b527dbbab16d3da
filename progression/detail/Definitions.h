#pragma once

#include "engine/content/Resources.h"

#include <memory>
#include <string>
#include <string_view>

namespace zentu::detail
{

// The look asset folder + name as T; none, without a line of its own, when the content has no such asset (the
// caller logs that in its own words). A name that is not one resource name (it may come from a server sheet)
// names no asset. An asset that is there but broken, or of another type, is logged by resources.
template <typename T>
[[nodiscard]] std::shared_ptr<T> LoadDefinition(engine::Resources& resources, std::string_view folder,
                                                std::string_view name)
{
    if (!engine::Resources::IsValidSegment(name))
        return nullptr;
    const std::string path = std::string(folder) + std::string(name);
    if (resources.FindEntry(path) == nullptr)
        return nullptr;
    return resources.Load<T>(path);
}

} // namespace zentu::detail
