/*
 * Makes Resources able to turn a "Template" JSON document into a Template asset. The registered
 * callback first checks that the world still lives, then LoadTemplate checks the root entry, has a
 * TemplateReader build the tree in the holder scene, and wraps that tree in a Template. References
 * are resolved last, once the Template owns the tree.
 */
#include "engine/content/TemplateLoader.h"

#include "engine/content/JsonAssetLoader.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/content/TemplateReader.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/serial/Json.h"

#include <memory>
#include <string>

namespace engine
{

namespace
{

std::shared_ptr<Asset> LoadTemplate(const Json& document, const AssetLoadContext& context, SceneManager& scenes,
                                    const ComponentRegistry& registry)
{
    const auto root = document.find("root");
    if (root == document.end() || !root->is_object())
    {
        context.ReportFailure("a template needs a \"root\" object entry");
        return nullptr;
    }
    WarnUnknownMembers(context, document, {"root"});

    TemplateReader reader(context.FileLabel(), &context.resources, registry);
    GameObject* rootObject = reader.ReadRoot(*root, scenes.HolderScene());
    if (rootObject == nullptr)
    {
        context.ReportFailure("its root entry makes no object");
        return nullptr;
    }
    // The template takes the tree over before the references are resolved, so a failure there frees it too.
    auto made = std::make_shared<Template>(*rootObject, reader.UsedTypes());
    // Waits for the whole tree, since a reference may name an object that comes later in the file.
    reader.ResolveReferences();
    return made;
}

} // namespace

void RegisterTemplateType(Resources& resources, SceneManager& scenes, const ComponentRegistry& registry)
{
    // scenes is captured by reference and may be gone when a load comes, so the life token is
    // captured beside it and tested before scenes is touched.
    resources.RegisterJsonType("Template", [&scenes, life = scenes.LifeToken(),
                                            &registry](const Json& document, const AssetLoadContext& context) {
        if (!life->alive)
        {
            context.ReportFailure("the world its objects would live in has ended");
            return std::shared_ptr<Asset>();
        }
        return LoadTemplate(document, context, scenes, registry);
    });
}

} // namespace engine
