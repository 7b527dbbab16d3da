/*
 * Typed reads built on the virtual Find, so a store supplies only the untyped lookup.
 */
#include "engine/platform/IPreferences.h"

namespace engine
{

namespace
{

template <typename T>
T Read(const IPreferences& preferences, std::string_view key, T defaultValue)
{
    const auto value = preferences.Find(key);
    // The type must match exactly: an int 3 read through GetFloat gives the default, not 3.0.
    if (!value || !std::holds_alternative<T>(*value))
        return defaultValue;
    return std::get<T>(*value);
}

} // namespace

std::string IPreferences::GetString(std::string_view key, std::string_view defaultValue) const
{
    return Read<std::string>(*this, key, std::string(defaultValue));
}

int IPreferences::GetInt(std::string_view key, int defaultValue) const
{
    return Read<int>(*this, key, defaultValue);
}

float IPreferences::GetFloat(std::string_view key, float defaultValue) const
{
    return Read<float>(*this, key, defaultValue);
}

} // namespace engine
