#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace engine
{

// The document type of every loader and serializer: members keep the order they were read or written in.
using Json = nlohmann::ordered_json;

/// How deep lists and objects may nest in JSON text that comes from outside (a server reply, a request, a stored
/// record) before it is parsed. The JSON library copies, compares and writes nested values recursively, and its
/// ordered objects copy their members while they are read, so text nested some tens of thousands deep would exhaust
/// the stack; nothing the game or the server writes comes near this.
inline constexpr std::size_t MaxJsonNesting = 64;

/// True when no list or object in text nests deeper than maxDepth: one pass over the text as written, strings and
/// their escapes skipped, without recursion. It says nothing of whether the text is valid JSON; text that fails it
/// is to be treated as malformed.
[[nodiscard]] bool JsonNestingWithin(std::string_view text, std::size_t maxDepth = MaxJsonNesting);

} // namespace engine
