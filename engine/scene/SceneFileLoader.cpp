/*
 * Makes the scene files of the content index loadable by name. RegisterContentScenes teaches
 * resources the type through LoadSceneFile, then walks the index and registers a callback for each
 * accepted path. Only when that callback runs does BuildFromFile load the file and pass its
 * entries to a TemplateReader, which makes the objects in the scene it is given.
 */
#include "engine/scene/SceneFileLoader.h"

#include "engine/base/Log.h"
#include "engine/content/JsonAssetLoader.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateReader.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/scene/SceneFile.h"
#include "engine/serial/Json.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine
{

namespace
{

constexpr std::string_view ScenesFolder = "Scenes/";
constexpr std::string_view SceneAssetType = "Scene";

// Checks only that the list is an array; its entries are first interpreted when a scene is built.
std::shared_ptr<Asset> LoadSceneFile(const Json& document, const AssetLoadContext& context)
{
    const auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_array())
    {
        context.ReportFailure("a scene needs an \"objects\" list of object entries");
        return nullptr;
    }
    WarnUnknownMembers(context, document, {"objects"});
    return std::make_shared<SceneFile>(context.FileLabel(), *objects);
}

void BuildFromFile(Scene& scene, const std::string& path, Resources& resources, const ComponentRegistry& registry)
{
    // Held for the whole build, because the loop walks JSON that the file owns.
    const std::shared_ptr<SceneFile> file = resources.Load<SceneFile>(path);
    if (!file)
        throw std::runtime_error(Concat("scene file '", path, "' could not be loaded"));
    TemplateReader reader(file->FileLabel(), &resources, registry);
    for (const Json& entry : file->Objects())
        reader.ReadRoot(entry, scene);
    // Comes after the loop, when the entries of every root have been read.
    reader.ResolveReferences();
}

} // namespace

std::size_t RegisterContentScenes(SceneManager& scenes, Resources& resources, const ComponentRegistry& registry)
{
    resources.RegisterJsonType(std::string(SceneAssetType), LoadSceneFile);

    std::size_t registered = 0;
    for (const std::string& path : resources.Names())
    {
        if (!path.starts_with(ScenesFolder))
            continue;
        // The index tells the type, so files of other types in the folder are skipped without
        // being loaded.
        const ContentEntry* entry = resources.FindEntry(path);
        if (entry == nullptr || entry->assetType != SceneAssetType)
            continue;
        // The prefix test above guarantees a slash, so rfind finds one.
        std::string name = path.substr(path.rfind('/') + 1);
        if (scenes.IsRegistered(name))
        {
            ENGINE_LOG_WARNING("Scene file '", path, "' is not registered: a scene named '", name,
                               "' is registered already");
            continue;
        }
        // path is copied because the callback outlives the loop's reference to it.
        scenes.Register(std::move(name), [path, &resources, &registry](Scene& scene) {
            BuildFromFile(scene, path, resources, registry);
        });
        ++registered;
    }
    return registered;
}

} // namespace engine
