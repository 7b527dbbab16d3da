#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine
{

using PreferenceValue = std::variant<std::string, int, float>;

/// The player's small key-value settings that outlive a run (volumes, one-time flags, saved records as JSON text).
/// Injected; main thread only. A key holds one value of one type: setting it again replaces value and type, and
/// reading it as another type gives the default. Changes are seen by every read at once but are durable only after
/// Save returns true; values set and not saved are lost when the game ends or crashes, destroying the store
/// included.
class IPreferences
{
public:
    virtual ~IPreferences() = default;

    virtual void Set(std::string_view key, PreferenceValue value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Makes every change since the last successful Save durable, all or none. On false (logged) nothing of them is
    // stored yet, they stay visible, and the next Save tries them again.
    [[nodiscard]] virtual bool Save() = 0;

    void SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
    void SetInt(std::string_view key, int value) { Set(key, value); }
    void SetFloat(std::string_view key, float value) { Set(key, value); }

    [[nodiscard]] virtual std::optional<PreferenceValue> Find(std::string_view key) const = 0;
    [[nodiscard]] bool HasKey(std::string_view key) const { return Find(key).has_value(); }
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
};

} // namespace engine
