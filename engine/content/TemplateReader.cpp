/*
 * Builds a tree of game objects from JSON by recursive descent. ReadRoot starts ReadObject, which
 * creates the object, copies a nested template into it if one is named, applies the entry's own
 * properties and components, then descends into the children. On the way, accepted ids are
 * collected in maps, and m_Context is told which object and component the next message is about.
 * ResolveReferences must come last, when those maps are full; the context is given this reader as
 * its source of objects by id.
 */
#include "engine/content/TemplateReader.h"

#include "engine/base/Log.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"

#include <cmath>
#include <memory>
#include <utility>

namespace engine
{

namespace
{

constexpr std::string_view DefaultObjectName = "GameObject";

// Three finite numbers, as a float vector; none for anything else.
std::optional<glm::vec3> ReadVector(const Json& value)
{
    if (!value.is_array() || value.size() != 3)
        return std::nullopt;
    glm::vec3 vector(0.0f);
    for (int i = 0; i < 3; ++i)
    {
        const Json& element = value[static_cast<std::size_t>(i)];
        if (!element.is_number())
            return std::nullopt;
        vector[i] = element.get<float>();
        // One bad element refuses the whole vector, so no half-read pose is applied. A number too
        // large for a float, such as 1e39, becomes infinity and is refused here although it is
        // valid JSON.
        if (!std::isfinite(vector[i]))
            return std::nullopt;
    }
    return vector;
}

// An empty parent path marks a root, whose path is its bare name; "Rifle" and "Muzzle" give
// "Rifle/Muzzle". Siblings may share a name, so a path serves messages and cannot identify an
// object.
std::string ChildPath(const std::string& parentPath, std::string_view name)
{
    if (parentPath.empty())
        return std::string(name);
    std::string path = parentPath;
    path.append("/").append(name);
    return path;
}

} // namespace

// m_Context is constructed before the id maps, so its constructor may keep the pointer to this
// reader but must not look anything up through it.
TemplateReader::TemplateReader(std::string fileLabel, Resources* resources, const ComponentRegistry& registry)
    : m_Resources(resources)
    , m_Registry(&registry)
    , m_Context(std::move(fileLabel), FieldReadMode::Authored, resources, this)
{
}

TemplateReader::~TemplateReader() = default;

GameObject* TemplateReader::ReadRoot(const Json& entry, Scene& scene)
{
    if (!ENGINE_ASSERT(!scene.IsLoaded(), "objects are read into a scene that is not loaded, so nothing runs yet"))
        return nullptr;
    // Cleared first, so that a throw before the new root exists cannot free the root of an earlier
    // call.
    m_RootBeingRead = {};
    try
    {
        return ReadObject(entry, &scene, nullptr, "", 0);
    }
    catch (...)
    {
        // A component that throws as it is made must not leave half a tree held until the world ends.
        if (GameObject* root = m_RootBeingRead.Get())
            scene.FreeHeldRoot(*root);
        throw;
    }
}

void TemplateReader::ResolveReferences()
{
    m_Context.ResolveReferences();
}

// Null for an id the file never gave, and also for an object destroyed since, because the map
// holds handles.
GameObject* TemplateReader::FindObject(std::string_view id) const
{
    const auto found = m_Ids.find(std::string(id));
    return found != m_Ids.end() ? found->second.Get() : nullptr;
}

// None for an object whose entry had no accepted id, and for objects below the root of a nested
// template's copy, which are never entered in the map.
std::optional<std::string> TemplateReader::IdOf(const GameObject& object) const
{
    const auto found = m_IdOfObject.find(&object);
    if (found == m_IdOfObject.end())
        return std::nullopt;
    return found->second;
}

// Leaves the context's object path at path, so later reports go there until it is set again. The
// count kept here is added to the context's own in ProblemCount.
void TemplateReader::Warn(const std::string& path, std::string_view key, std::string_view message)
{
    m_Context.SetObjectPath(path);
    m_Context.Warn(key, message);
    ++m_OwnProblems;
}

// The object is made under parent when there is one, else as a root of scene, so scene may be null
// only for a child. A null result means the entry was skipped together with its subtree.
GameObject* TemplateReader::ReadObject(const Json& entry, Scene* scene, GameObject* parent,
                                       const std::string& parentPath, int depth)
{
    if (!entry.is_object())
    {
        Warn(parentPath, parent != nullptr ? "children" : "objects",
             Concat("an object entry must be a JSON object, not ", entry.type_name(), "; skipped"));
        return nullptr;
    }
    // The root has depth 0, so depths 0 to 99 are read and an entry at depth 100 is dropped. A
    // nested template's own levels are not added to this count.
    if (depth >= MaxDepth)
    {
        Warn(parentPath, "children", Concat("objects nest deeper than ", MaxDepth, " levels; the rest is skipped"));
        return nullptr;
    }

    const auto nameMember = entry.find("name");
    const bool hasName = nameMember != entry.end() && nameMember->is_string();
    std::shared_ptr<Template> nested;
    // Loaded before the object is created, so a template that fails leaves no empty object behind.
    // The template root's name is not known yet, so messages use the entry's name or the default.
    if (const auto templatePath = entry.find("template"); templatePath != entry.end())
    {
        nested = LoadNestedTemplate(*templatePath, ChildPath(parentPath, hasName ? nameMember->get<std::string>()
                                                                                 : std::string(DefaultObjectName)));
        if (!nested)
            return nullptr;
    }

    // The entry's name wins, then the template root's, then the default. With "name": 5 and a
    // template root called "Muzzle" the object becomes "Muzzle"; the bad name is reported further
    // down, once its path is known.
    std::string name = hasName  ? nameMember->get<std::string>()
                       : nested ? nested->Root()->Name()
                                : std::string(DefaultObjectName);
    GameObject& object = parent != nullptr ? parent->CreateChild(name) : scene->CreateObject(name);
    // Noted at once, before any later step can throw, so that ReadRoot can free what has been
    // built.
    if (parent == nullptr)
        m_RootBeingRead = Handle<GameObject>(object);
    if (nested)
    {
        // The copy comes before the entry's own members are read, so that those override what the
        // template gave.
        const GameObject& nestedRoot = *nested->Root();
        CopyTreeInto(nestedRoot, object, nested->ComponentTypes());
        object.SetActive(nestedRoot.ActiveSelf());
        // A Template made from this tree is copied with these types alone, so the nested ones must
        // be among them.
        m_UsedTypes.AddAll(nested->ComponentTypes());
    }

    const std::string path = ChildPath(parentPath, name);
    if (nameMember != entry.end() && !hasName)
    {
        m_Context.SetObjectPath(path);
        m_Context.ReportBadValue("name", *nameMember, "a name is text");
    }
    ReadProperties(entry, object, path);
    if (const auto components = entry.find("components"); components != entry.end())
        ReadComponents(*components, object, path);
    if (const auto children = entry.find("children"); children != entry.end())
        ReadChildren(*children, object, path, depth);
    return &object;
}

std::shared_ptr<Template> TemplateReader::LoadNestedTemplate(const Json& path, const std::string& where)
{
    m_Context.SetObjectPath(where);
    m_Context.SetComponent(nullptr);
    // The order of the tests matters: get_ref throws for a value that is not text.
    if (!path.is_string() || path.get_ref<const std::string&>().empty())
    {
        m_Context.ReportBadValue("template", path, "a template is named by its path as text; the entry is skipped");
        return nullptr;
    }
    const std::string& logicalPath = path.get_ref<const std::string&>();
    if (m_Resources == nullptr)
    {
        Warn(where, "template",
             Concat("template ", Resources::Quote(logicalPath), " cannot be loaded here (no resources); skipped"));
        return nullptr;
    }
    std::shared_ptr<Template> nested = m_Resources->Load<Template>(logicalPath);
    // A Template can outlive its tree, so the pointer alone is not enough; ReadObject dereferences
    // Root() without another check.
    if (!nested || nested->Root() == nullptr)
    {
        Warn(where, "template",
             Concat("template ", Resources::Quote(logicalPath), " could not be loaded; the entry is skipped"));
        return nullptr;
    }
    return nested;
}

void TemplateReader::ReadProperties(const Json& entry, GameObject& object, const std::string& path)
{
    m_Context.SetObjectPath(path);
    m_Context.SetComponent(nullptr);
    for (const auto& [key, value] : entry.items())
    {
        // These are read by ReadObject; they are passed over here so that they are not reported as
        // unknown keys.
        if (key == "name" || key == "template" || key == "components" || key == "children")
            continue;
        if (key == "id")
        {
            if (!value.is_string() || value.get_ref<const std::string&>().empty())
            {
                m_Context.ReportBadValue(key, value, "an id is non-empty text");
                continue;
            }
            const std::string& id = value.get_ref<const std::string&>();
            // try_emplace keeps the first owner of a repeated id. The later object gets no id, but
            // its other members are still read.
            const auto [at, added] = m_Ids.try_emplace(id, Handle<GameObject>(object));
            if (!added)
            {
                Warn(path, key,
                     Concat("id ", Resources::Quote(id), " is taken by '", m_PathOfId[id],
                            "' already; this one is ignored"));
                continue;
            }
            // All three maps are filled together and only for an accepted id, so the message above
            // always finds the first owner's path.
            m_IdOfObject[&object] = id;
            m_PathOfId[id] = path;
        }
        else if (key == "tag")
        {
            if (value.is_string())
                object.SetTag(value.get<std::string>());
            else
                m_Context.ReportBadValue(key, value, "a tag is text");
        }
        else if (key == "layer")
        {
            // The integer test refuses 3.0, which the parser keeps as a float. The range is
            // compared in 64 bits before narrowing to int, so 4294967296 is refused instead of
            // wrapping to layer 0.
            const bool inRange = value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
                                 value.get<std::int64_t>() < GameObject::LayerCount;
            if (inRange)
                static_cast<void>(object.SetLayer(value.get<int>()));
            else
                m_Context.ReportBadValue(key, value,
                                         Concat("a layer is a whole number from 0 to ", GameObject::LayerCount - 1));
        }
        else if (key == "active")
        {
            if (value.is_boolean())
                object.SetActive(value.get<bool>());
            else
                m_Context.ReportBadValue(key, value, "active is true or false");
        }
        else if (key == "position" || key == "rotation" || key == "scale")
        {
            const std::optional<glm::vec3> vector = ReadVector(value);
            // A refused vector leaves all three axes as they were: the default, or the nested
            // template's value.
            if (!vector)
            {
                m_Context.ReportBadValue(key, value, "a list of three numbers is expected");
                continue;
            }
            Transform& transform = object.GetTransform();
            if (key == "position")
                transform.SetLocalPosition(*vector);
            else if (key == "rotation")
                transform.SetLocalEulerAngles(*vector);
            else
                transform.SetLocalScale(*vector);
        }
        else
        {
            m_Context.ReportUnknownKey(key);
        }
    }
}

void TemplateReader::ReadComponents(const Json& list, GameObject& object, const std::string& path)
{
    if (!list.is_array())
    {
        m_Context.SetObjectPath(path);
        m_Context.SetComponent(nullptr);
        m_Context.ReportBadValue("components", list, "a list of component entries is expected");
        return;
    }
    for (const Json& entry : list)
        ReadComponent(entry, object, path);
    m_Context.SetComponent(nullptr);
}

void TemplateReader::ReadComponent(const Json& entry, GameObject& object, const std::string& path)
{
    m_Context.SetObjectPath(path);
    m_Context.SetComponent(nullptr);
    if (!entry.is_object())
    {
        m_Context.ReportBadValue("components", entry, "a component entry is a JSON object; skipped");
        return;
    }
    const auto type = entry.find("type");
    if (type == entry.end() || !type->is_string())
    {
        Warn(path, "type", "a component entry needs its type name as text; skipped");
        return;
    }
    const std::string& typeName = type->get_ref<const std::string&>();
    const ComponentRegistry::Entry* registered = m_Registry->Find(typeName);
    if (registered == nullptr)
    {
        Warn(path, "type", Concat("unknown component type ", Resources::Quote(typeName), "; skipped"));
        return;
    }

    // Added before its fields are read, because read fills an existing component; bad fields
    // therefore do not remove it from the object.
    Component& component = registered->add(object);
    m_UsedTypes.Add(*registered);
    m_Context.SetComponent(&component);
    bool fieldsRead = false;
    for (const auto& [key, value] : entry.items())
    {
        if (key == "type")
            continue;
        if (key == "fields")
        {
            // Stays false for fields of the wrong kind: "fields": 3 is reported, then the
            // component is read from an empty object below.
            fieldsRead = value.is_object();
            if (value.is_object())
                registered->read(component, value, m_Context);
            else
                m_Context.ReportBadValue(key, value, "fields are a JSON object of the component's keys");
        }
        else if (key == "enabled")
        {
            // The entry can switch a component off but never on: if it is already disabled at this
            // point, "enabled": true gives true && false and it stays disabled.
            if (value.is_boolean())
                component.SetEnabled(value.get<bool>() && component.Enabled());
            else
                m_Context.ReportBadValue(key, value, "enabled is true or false");
        }
        else
        {
            m_Context.ReportUnknownKey(key);
        }
    }
    // An entry without its fields still lacks what its type requires: reading none reports it.
    if (!fieldsRead)
        registered->read(component, Json::object(), m_Context);
    m_Context.SetComponent(nullptr);
}

void TemplateReader::ReadChildren(const Json& list, GameObject& object, const std::string& path, int depth)
{
    if (!list.is_array())
    {
        m_Context.SetObjectPath(path);
        m_Context.SetComponent(nullptr);
        m_Context.ReportBadValue("children", list, "a list of object entries is expected");
        return;
    }
    // The result is dropped because a skipped child has already been warned about, and its
    // siblings are still read.
    for (const Json& child : list)
        ReadObject(child, nullptr, &object, path, depth + 1);
}

} // namespace engine
