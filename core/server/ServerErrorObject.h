#pragma once

#include "engine/serial/FieldTable.h"

#include <string>

namespace zentu
{

// The error record a reply may carry instead of a result (a web framework's error page, or the game server's own
// refusal): the retry dialog shows its message and path.
struct ServerErrorObject
{
    int status = 0;
    std::string error;
    std::string message;
    std::string path;

    static void DeclareFields(engine::FieldTable<ServerErrorObject>& fields)
    {
        fields.Add("status", &ServerErrorObject::status);
        fields.Add("error", &ServerErrorObject::error);
        fields.Add("message", &ServerErrorObject::message);
        fields.Add("path", &ServerErrorObject::path);
    }
};

} // namespace zentu
