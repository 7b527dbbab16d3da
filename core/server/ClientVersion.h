#pragma once

#include <string>

namespace zentu
{

// The client's version, made at start-up from the application settings. Sent unchanged as "clientVersion"; with
// every "." turned into "-" it is the middle segment of every request address ("0.1.0" -> "/0-1-0/").
class ClientVersion final
{
public:
    std::string version = "0.1.0";
};

} // namespace zentu
