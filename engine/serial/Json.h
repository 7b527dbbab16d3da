#pragma once

#include <nlohmann/json.hpp>

namespace engine
{

// The document type of every loader and serializer: members keep the order they were read or written in.
using Json = nlohmann::ordered_json;

} // namespace engine
