#pragma once

#include "engine/serial/FieldTable.h"

#include <cstdint>
#include <map>
#include <string>

namespace zentu
{

// The header of the configuration the game server holds, sent with its sheets. The client keeps variant, timestamp
// and clientVersion (as the cached header's version); the rest is the server's own.
struct DatabaseConfiguration
{
    std::string variant;
    std::map<std::string, std::string> sheetVersions;
    std::string userId;
    std::int64_t timestamp = 0;
    std::string message;
    std::string clientVersion;

    static void DeclareFields(engine::FieldTable<DatabaseConfiguration>& fields)
    {
        fields.Add("variant", &DatabaseConfiguration::variant);
        fields.Add("sheetVersions", &DatabaseConfiguration::sheetVersions);
        fields.Add("userId", &DatabaseConfiguration::userId);
        fields.Add("timestamp", &DatabaseConfiguration::timestamp);
        fields.Add("message", &DatabaseConfiguration::message);
        fields.Add("clientVersion", &DatabaseConfiguration::clientVersion);
    }
};

} // namespace zentu
