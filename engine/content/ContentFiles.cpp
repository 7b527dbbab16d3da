/*
 * Loads content from disk into memory and turns it into text or a JSON document. The readers
 * report failure through an empty optional, and the parser turns the exceptions of the JSON
 * library into an error message. Text passes through the byte-order mark check both on reading and
 * on parsing, so a caller may parse text from any source.
 */
#include "engine/content/ContentFiles.h"

#include "engine/base/Log.h"

#include <fstream>
#include <sstream>

namespace engine
{

namespace
{

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

} // namespace

std::optional<std::string> ReadContentFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream text;
    // Inserting an empty buffer sets the fail bit on text, not on stream, so an empty file still
    // comes back as an empty string.
    text << stream.rdbuf();
    if (stream.bad())
        return std::nullopt;
    std::string content = std::move(text).str();
    if (std::string_view(content).starts_with(ByteOrderMark))
        content.erase(0, ByteOrderMark.size());
    return content;
}

std::optional<std::vector<std::uint8_t>> ReadContentBytes(const std::filesystem::path& file, std::uintmax_t maxBytes)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    // Read in blocks rather than by the size the file claims, which may change under the read.
    char block[64 * 1024];
    while (stream)
    {
        stream.read(block, sizeof block);
        const auto got = static_cast<std::size_t>(stream.gcount());
        // The last read is usually short and ends the loop. With maxBytes 100000, a file of 102400
        // bytes passes its first block of 65536 and is refused at the second, of 36864.
        if (bytes.size() + got > maxBytes)
            return std::nullopt;
        bytes.insert(bytes.end(), block, block + got);
    }
    if (stream.bad())
        return std::nullopt;
    return bytes;
}

std::string ContentTextOf(std::span<const std::uint8_t> bytes)
{
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    return std::string(text);
}

ContentJson ParseContentJson(std::string_view text)
{
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    try
    {
        return {Json::parse(text), {}};
    }
    catch (const Json::parse_error& error)
    {
        std::string_view what = error.what();
        // When the marker is absent, find gives npos and substr keeps the whole message.
        what = what.substr(0, what.find("; last read:"));
        return {std::nullopt, Concat("unreadable JSON at byte ", error.byte, ": ", what)};
    }
    catch (const Json::exception& error)
    {
        // A number too large for a double ends the parse with an out-of-range error, which carries no position;
        // it quotes only the number.
        return {std::nullopt, Concat("unreadable JSON: ", error.what())};
    }
}

std::string ContentFileLabel(const std::filesystem::path& file, const std::filesystem::path& root)
{
    const std::filesystem::path relative = file.lexically_relative(root);
    // An empty result means the two paths have no lexical relation, such as different drives; a
    // leading ".." means the file lies beside or above root.
    if (relative.empty() || *relative.begin() == "..")
        return file.string();
    return relative.generic_string();
}

} // namespace engine
