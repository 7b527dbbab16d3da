/*
 * Reads the file into memory in one go and parses it there, turning a failed open and a parser
 * exception alike into an error text and an empty result.
 */
#include "server/JsonFile.h"

#include <fstream>
#include <sstream>

namespace zentu::server
{

std::optional<nlohmann::ordered_json> ReadJsonFile(const std::filesystem::path& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        // The overload with an error code keeps exists() from throwing.
        std::error_code ec;
        error = path.string() + ": " + (std::filesystem::exists(path, ec) ? "cannot be read" : "no such file");
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    try
    {
        return nlohmann::ordered_json::parse(text.str());
    }
    catch (const nlohmann::json::exception& e) // also a number too large for a double
    {
        error = path.string() + ": not valid JSON (" + e.what() + ")";
        return std::nullopt;
    }
}

} // namespace zentu::server
