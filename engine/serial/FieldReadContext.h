#pragma once

#include "engine/object/Handle.h"
#include "engine/serial/Json.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{

class Component;
class GameObject;
class IAssetSource;
class IObjectReferences;

// How strictly a FieldTable reads.
enum class FieldReadMode
{
    // Content written by people: an unknown key, a bad value or a missing required member is a warning naming
    // the file, object, key and value; the default stays.
    Authored,
    // Records from the server or the preferences store: missing members keep their values and unknown members are
    // ignored, both silently, so older and newer record versions read each other. A value of the wrong kind or out
    // of range is skipped with one plain log line that names the key but never the value, since records carry
    // tokens and ids that must not reach the log.
    Tolerant,
};

/// Everything a FieldTable::Read needs besides the target and the JSON: where messages point, how strict to be,
/// where assets and referenced objects come from. References are collected while reading and resolved by
/// ResolveReferences once the whole tree exists; a target that holds a reference must stay where it is until then
/// (components do; a record moved meanwhile would not), and must not be read again before then: a second read
/// replaces a list the first one's references still point into.
class FieldReadContext final
{
public:
    // fileLabel names the source in messages ("Game/Weapons/Rifle.json", "preferences SettingsRawData").
    // assets and references may be null: asset and object references then cannot be read (each one warns).
    FieldReadContext(std::string fileLabel, FieldReadMode mode, IAssetSource* assets = nullptr,
                     const IObjectReferences* references = nullptr);
    ~FieldReadContext();
    FieldReadContext(const FieldReadContext&) = delete;
    FieldReadContext& operator=(const FieldReadContext&) = delete;

    [[nodiscard]] FieldReadMode Mode() const { return m_Mode; }
    [[nodiscard]] IAssetSource* GetAssets() const { return m_Assets; }
    [[nodiscard]] const IObjectReferences* GetReferences() const { return m_References; }
    [[nodiscard]] const std::string& FileLabel() const { return m_FileLabel; }

    // The object being read, as a path of names from the file's root ("Rifle/Muzzle"); empty for a record.
    void SetObjectPath(std::string objectPath) { m_ObjectPath = std::move(objectPath); }
    [[nodiscard]] const std::string& ObjectPath() const { return m_ObjectPath; }
    // The component being read, disabled when one of its required members or references is missing; null while
    // reading a record or an asset.
    void SetComponent(Component* component);
    [[nodiscard]] Component* CurrentComponent() const { return m_Component.Get(); }

    // Top-level members the caller handles itself ("assetType", "labels"): Read skips them without a warning.
    void SetReservedKeys(std::vector<std::string> keys) { m_ReservedKeys = std::move(keys); }
    [[nodiscard]] bool IsReservedKey(std::string_view key) const;

    // Logs "<file>: <object path>: <key>: <message>" as a warning (the object path left out when empty), whatever
    // the mode. Not counted in ProblemCount: callers that warn on their own keep their own count.
    void Warn(std::string_view key, std::string_view message);
    // As Warn, and counted: for something read that is lost whatever the mode (an entry of an unknown type).
    void ReportDropped(std::string_view key, std::string_view message);

    // A value that cannot be used; the target keeps what it had. Authored: a warning with the value. Tolerant: a
    // plain log line without it: "bad value 0: less than the minimum 1" / "value ignored: less than the minimum 1".
    // When required, the current component (if any) is disabled as for a missing required member.
    void ReportBadValue(std::string_view key, const Json& value, std::string_view reason, bool required = false);
    // A member the object does not have. Authored: a warning. Tolerant: nothing.
    void ReportUnknownKey(std::string_view key);
    // A required member or reference is missing or null (reason: "is missing", "is null"): reported in both modes
    // (a warning when Authored), then the current component (if any) is disabled.
    void ReportMissingRequired(std::string_view key, std::string_view reason);

    // Called by the field readers for a reference by id; assign is handed the object found with that id and returns
    // false when the object cannot serve (it has no component of the kind wanted), describing why in whatWanted.
    void DeferReference(std::string key, std::string id, bool required, std::string whatWanted,
                        std::function<bool(GameObject& found)> assign);
    // Runs every deferred reference through the IObjectReferences, in reading order. An id that does not resolve
    // warns; a required one also disables the component that was being read when it was met. References of a
    // component destroyed meanwhile are dropped. Clears the list.
    void ResolveReferences();
    [[nodiscard]] std::size_t PendingReferenceCount() const { return m_Deferred.size(); }

    // How many problems (bad values, unknown keys in Authored mode, missing required members, unresolved
    // references, dropped entries) were reported so far.
    [[nodiscard]] std::size_t ProblemCount() const { return m_ProblemCount; }
    // The first of them as "<object path>: <key>: <message>" (the parts there are), without the file label; empty
    // while there is none. For loaders that refuse a whole file over one problem and say which.
    [[nodiscard]] const std::string& FirstProblem() const { return m_FirstProblem; }

private:
    struct DeferredReference
    {
        std::string key;
        std::string id;
        std::string objectPath;
        std::string whatWanted;
        Handle<Component> component; // the component being read, or empty for a record
        bool forComponent = false;
        bool required = false;
        std::function<bool(GameObject& found)> assign;
    };

    [[nodiscard]] std::string Prefix(std::string_view objectPath, std::string_view key) const;
    void CountProblem(std::string_view objectPath, std::string_view key, std::string_view message);
    void Report(std::string_view objectPath, std::string_view key, std::string_view message);
    void DisableComponent(Component* component);

    std::string m_FileLabel;
    FieldReadMode m_Mode;
    IAssetSource* m_Assets;
    const IObjectReferences* m_References;
    std::string m_ObjectPath;
    Handle<Component> m_Component;
    std::vector<std::string> m_ReservedKeys;
    std::vector<DeferredReference> m_Deferred;
    std::size_t m_ProblemCount = 0;
    std::string m_FirstProblem;
};

} // namespace engine
