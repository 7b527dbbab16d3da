#pragma once

#include "engine/content/ComponentRegistry.h"
#include "engine/object/Handle.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/IObjectReferences.h"
#include "engine/serial/Json.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine
{

class GameObject;
class Resources;
class Scene;
class Template;

/// Builds objects from the object entries of one template or scene file into a scene that is not loaded (the
/// holder scene, or a scene being built), so no callback runs while it reads. Every problem is a warning naming
/// the file, the object path and the key, and what can still be read is: an entry that is not an object, a
/// component of an unknown type or a nested template that cannot be loaded is skipped, a bad value keeps its
/// default. References between objects name the "id" of an object of the same file and are resolved by
/// ResolveReferences, once the whole file has been read. Main thread only; used once per file.
///
/// An object entry, every member optional:
///   {"name": "Rifle", "id": "rifle", "tag": "Untagged", "layer": 0..31, "active": true,
///    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
///    "components": [{"type": "AmmoClip", "enabled": true, "fields": {...}}, ...],
///    "children": [<object>, ...]}
/// With "template": "Game/Weapons/Muzzle" the entry is a copy of that template's tree, whose root takes the
/// entry's other members: its name (by default the template root's), id, pose, flags, and any components and
/// children the entry adds after the template's own. References from this file reach into such a copy only at its
/// root (by the entry's id); the template's own ids stay its own.
/// Poses are local to the parent. A missing name is "GameObject".
class TemplateReader final : private IObjectReferences
{
public:
    // Children nest at most this deep in one file; deeper entries are skipped, so a malformed file cannot
    // exhaust the stack.
    static constexpr int MaxDepth = 100;

    // fileLabel names the file in messages; resources (may be null) loads nested templates and asset fields;
    // registry names the component types the file may use and must outlive the reader.
    TemplateReader(std::string fileLabel, Resources* resources, const ComponentRegistry& registry);
    ~TemplateReader() override;
    TemplateReader(const TemplateReader&) = delete;
    TemplateReader& operator=(const TemplateReader&) = delete;

    // Reads one object entry as a new root of scene (which must not be loaded); null when the entry makes none.
    GameObject* ReadRoot(const Json& entry, Scene& scene);
    // Resolves the references of everything read so far against the ids of the file. Call once, at the end.
    void ResolveReferences();

    // The registry entries of every component type the objects read use, nested templates' included.
    [[nodiscard]] const ComponentRegistry& UsedTypes() const { return m_UsedTypes; }
    // Problems reported so far, for tools and tests.
    [[nodiscard]] std::size_t ProblemCount() const { return m_Context.ProblemCount() + m_OwnProblems; }

private:
    [[nodiscard]] GameObject* FindObject(std::string_view id) const override;
    [[nodiscard]] std::optional<std::string> IdOf(const GameObject& object) const override;

    GameObject* ReadObject(const Json& entry, Scene* scene, GameObject* parent, const std::string& parentPath,
                           int depth);
    [[nodiscard]] std::shared_ptr<Template> LoadNestedTemplate(const Json& path, const std::string& where);
    void ReadProperties(const Json& entry, GameObject& object, const std::string& path);
    void ReadComponents(const Json& list, GameObject& object, const std::string& path);
    void ReadComponent(const Json& entry, GameObject& object, const std::string& path);
    void ReadChildren(const Json& list, GameObject& object, const std::string& path, int depth);
    void Warn(const std::string& path, std::string_view key, std::string_view message);

    Resources* m_Resources;
    const ComponentRegistry* m_Registry;
    FieldReadContext m_Context;
    ComponentRegistry m_UsedTypes;
    std::unordered_map<std::string, Handle<GameObject>> m_Ids;
    std::unordered_map<const GameObject*, std::string> m_IdOfObject;
    std::unordered_map<std::string, std::string> m_PathOfId; // for the message about a repeated id
    Handle<GameObject> m_RootBeingRead;
    std::size_t m_OwnProblems = 0;
};

} // namespace engine
