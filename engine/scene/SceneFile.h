#pragma once

#include "engine/serial/Asset.h"
#include "engine/serial/Json.h"

#include <string>
#include <utility>

namespace engine
{

/// A scene file as read from content/Scenes/: its object entries, kept as JSON until a scene of that name is
/// built (see RegisterContentScenes), so the objects are made in the scene being loaded, not at asset load.
///   {"assetType": "Scene", "labels": [...], "objects": [<object entry, see TemplateReader>, ...]}
class SceneFile final : public Asset
{
    ENGINE_TYPE(SceneFile)

public:
    SceneFile(std::string fileLabel, Json objects)
        : m_FileLabel(std::move(fileLabel))
        , m_Objects(std::move(objects))
    {
    }

    // The file relative to the content root, for messages.
    [[nodiscard]] const std::string& FileLabel() const { return m_FileLabel; }
    // A JSON array of object entries, the scene's roots in order.
    [[nodiscard]] const Json& Objects() const { return m_Objects; }

private:
    std::string m_FileLabel;
    Json m_Objects;
};

} // namespace engine
