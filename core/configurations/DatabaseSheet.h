#pragma once

#include "engine/serial/FieldTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zentu
{

// One configuration sheet of the game server's "getplayerdata" reply: the rows that replace the table sheetId (row 0
// the column names, row 1 never read, then the data), as text cells. Only sheetId and data are used.
struct DatabaseSheet
{
    std::string sheetId;
    std::vector<std::vector<std::string>> data;
    std::string version;
    std::int64_t timestamp = 0;
    std::int64_t hash = 0;

    static void DeclareFields(engine::FieldTable<DatabaseSheet>& fields)
    {
        fields.Add("sheetId", &DatabaseSheet::sheetId);
        fields.Add("data", &DatabaseSheet::data);
        fields.Add("version", &DatabaseSheet::version);
        fields.Add("timestamp", &DatabaseSheet::timestamp);
        fields.Add("hash", &DatabaseSheet::hash);
    }
};

} // namespace zentu
