/*
 * Turns what goes wrong while JSON is read into log lines, a running count and a stored first
 * message, and holds references by id until their objects can be looked up. Problem reports pass
 * through CountProblem, mostly by way of Report, which picks the log level from the mode. The
 * object path and component set before a read are shared state that each report and deferred
 * reference picks up, so they must be set before the members are read. ResolveReferences runs last
 * and reports under the path saved with each reference.
 */
#include "engine/serial/FieldReadContext.h"

#include "engine/base/Log.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/serial/IObjectReferences.h"
#include "engine/serial/detail/FieldTraits.h"

#include <algorithm>

namespace engine
{

FieldReadContext::FieldReadContext(std::string fileLabel, FieldReadMode mode, IAssetSource* assets,
                                   const IObjectReferences* references)
    : m_FileLabel(std::move(fileLabel))
    , m_Mode(mode)
    , m_Assets(assets)
    , m_References(references)
{
}

FieldReadContext::~FieldReadContext() = default;

void FieldReadContext::SetComponent(Component* component)
{
    m_Component = component != nullptr ? Handle<Component>(component) : Handle<Component>();
}

bool FieldReadContext::IsReservedKey(std::string_view key) const
{
    return std::find(m_ReservedKeys.begin(), m_ReservedKeys.end(), key) != m_ReservedKeys.end();
}

std::string FieldReadContext::Prefix(std::string_view objectPath, std::string_view key) const
{
    std::string prefix = m_FileLabel;
    prefix += ": ";
    if (!objectPath.empty())
    {
        prefix += objectPath;
        prefix += ": ";
    }
    if (!key.empty())
    {
        prefix += key;
        prefix += ": ";
    }
    return prefix;
}

void FieldReadContext::CountProblem(std::string_view objectPath, std::string_view key, std::string_view message)
{
    if (m_ProblemCount++ > 0)
        return;
    // Cuts off the file label and the ": " after it: with label "a.json", "a.json: Rifle:
    // clipSize: " loses 8 characters and leaves "Rifle: clipSize: ".
    m_FirstProblem = Prefix(objectPath, key).substr(m_FileLabel.size() + 2);
    m_FirstProblem += message;
}

void FieldReadContext::Report(std::string_view objectPath, std::string_view key, std::string_view message)
{
    CountProblem(objectPath, key, message);
    if (m_Mode == FieldReadMode::Authored)
        ENGINE_LOG_WARNING(Prefix(objectPath, key), message);
    else
        ENGINE_LOG(Prefix(objectPath, key), message);
}

void FieldReadContext::Warn(std::string_view key, std::string_view message)
{
    ENGINE_LOG_WARNING(Prefix(m_ObjectPath, key), message);
}

void FieldReadContext::ReportDropped(std::string_view key, std::string_view message)
{
    // Counts and warns directly, since Report would log only a plain line in Tolerant mode.
    CountProblem(m_ObjectPath, key, message);
    Warn(key, message);
}

void FieldReadContext::ReportBadValue(std::string_view key, const Json& value, std::string_view reason, bool required)
{
    // Stays null for an optional value, which both leaves out the suffix and makes
    // DisableComponent do nothing.
    Component* component = required ? m_Component.Get() : nullptr;
    const std::string_view disabled = component != nullptr ? "; the component is disabled" : "";
    if (m_Mode == FieldReadMode::Authored)
        Report(m_ObjectPath, key, Concat("bad value ", detail::DescribeValue(value), ": ", reason, disabled));
    else
        Report(m_ObjectPath, key, Concat("value ignored: ", reason, disabled));
    DisableComponent(component);
}

void FieldReadContext::ReportUnknownKey(std::string_view key)
{
    // In Tolerant mode the key isn't counted either, so ProblemCount and FirstProblem stay as they
    // were.
    if (m_Mode == FieldReadMode::Authored)
        Report(m_ObjectPath, key, "unknown key");
}

void FieldReadContext::ReportMissingRequired(std::string_view key, std::string_view reason)
{
    Component* component = m_Component.Get();
    Report(m_ObjectPath, key,
           Concat("required value ", reason, component != nullptr ? "; the component is disabled" : ""));
    DisableComponent(component);
}

void FieldReadContext::DisableComponent(Component* component)
{
    if (component != nullptr && component->Enabled())
        component->SetEnabled(false);
}

void FieldReadContext::DeferReference(std::string key, std::string id, bool required, std::string whatWanted,
                                      std::function<bool(GameObject& found)> assign)
{
    DeferredReference reference;
    reference.key = std::move(key);
    reference.id = std::move(id);
    // Path and component are saved now because the context may have moved on to another object by
    // the time the reference is resolved.
    reference.objectPath = m_ObjectPath;
    reference.whatWanted = std::move(whatWanted);
    reference.component = m_Component;
    // Get() gives null later both for a record and for a destroyed component; this flag tells them
    // apart, so a record's references are still resolved.
    reference.forComponent = !m_Component.IsEmpty();
    reference.required = required;
    reference.assign = std::move(assign);
    m_Deferred.push_back(std::move(reference));
}

void FieldReadContext::ResolveReferences()
{
    // Taking the list out first means a reference deferred by an assign call joins the emptied
    // member and waits for the next call, without disturbing this loop.
    std::vector<DeferredReference> pending = std::move(m_Deferred);
    m_Deferred.clear();
    for (DeferredReference& reference : pending)
    {
        // The target lived inside that component; writing to it now would write into freed memory.
        Component* component = reference.component.Get();
        if (reference.forComponent && component == nullptr)
            continue;

        // Without an IObjectReferences every id counts as not found and is reported, even for an
        // optional reference.
        GameObject* found = m_References != nullptr ? m_References->FindObject(reference.id) : nullptr;
        std::string problem;
        if (found == nullptr)
            problem = Concat("no object has the id \"", reference.id, "\"");
        else if (!reference.assign(*found))
            problem = Concat("object \"", reference.id, "\" has no ", reference.whatWanted);
        else
            continue;

        if (reference.required && component != nullptr)
            problem += "; the component is disabled";
        Report(reference.objectPath, reference.key, problem);
        if (reference.required)
            DisableComponent(component);
    }
}

} // namespace engine
