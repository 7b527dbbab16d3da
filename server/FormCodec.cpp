/*
 * Converts between form bodies and ordered lists of name and value pairs. Decode cuts the body at
 * '&', splits a pair at its first '=', unescapes both halves with DecodeComponent and then checks
 * them with IsUtf8, giving up at the first bad field. Encode writes '=' for each field, so a bare
 * "flag" that was decoded comes back as "flag=".
 */
#include "server/FormCodec.h"

#include "engine/base/Text.h"

#include <algorithm>

namespace zentu::server
{

namespace
{

// Decodes one name or value; false at a '%' not followed by two hex digits, with offset set to where it is.
bool DecodeComponent(std::string_view text, std::size_t start, std::string& into, std::size_t& offset)
{
    into.clear();
    into.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '+')
            into += ' ';
        else if (c != '%')
            into += c;
        else
        {
            // A digit position past the end counts as -1, so a text ending in "%4" fails. "%2B"
            // gives 2 and 11, thus 2 * 16 + 11 = 43, the byte '+'.
            const int high = i + 1 < text.size() ? engine::HexDigitValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? engine::HexDigitValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
            {
                offset = start + i;
                return false;
            }
            into += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return true;
}

} // namespace

std::optional<FormFields> FormCodec::Decode(std::string_view body, std::string& error)
{
    FormFields fields;
    std::size_t start = 0;
    int position = 0;
    while (start <= body.size())
    {
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty())
        {
            // Only non-empty pairs are counted, so in "a=1&&b=%zz" the bad field is number 2.
            ++position;
            const std::size_t equals = pair.find('=');
            const std::string_view name = pair.substr(0, equals);
            const std::string_view value =
                equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
            std::string decodedName;
            std::string decodedValue;
            std::size_t offset = 0;
            // The offsets are those of the whole body: in "a=1&b=%4" the second pair starts at 4
            // and its value at 4 + 1 + 1 = 6, which the error names.
            if (!DecodeComponent(name, start, decodedName, offset) ||
                !DecodeComponent(value, start + name.size() + 1, decodedValue, offset))
            {
                error = "The request body is not a form: field " + std::to_string(position) +
                        " has a '%' that is not followed by two hex digits (byte " + std::to_string(offset) + ").";
                return std::nullopt;
            }
            if (!IsUtf8(decodedName) || !IsUtf8(decodedValue))
            {
                error = "The request body is not a form: field " + std::to_string(position) + " is not UTF-8 text.";
                return std::nullopt;
            }
            fields.emplace_back(std::move(decodedName), std::move(decodedValue));
        }
        start = end + 1;
    }
    return fields;
}

std::string FormCodec::Encode(const FormFields& fields)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const auto encode = [](std::string& into, std::string_view text) {
        for (const char c : text)
        {
            // Where char is signed, a byte above 0x7F is negative and its shifted value would be
            // no valid index into Hex; as unsigned, 0xC3 gives "%C3".
            const auto u = static_cast<unsigned char>(c);
            if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '*')
                into += c;
            else if (c == ' ')
                into += '+';
            else
            {
                into += '%';
                into += Hex[u >> 4];
                into += Hex[u & 0x0F];
            }
        }
    };
    std::string body;
    for (const auto& [name, value] : fields)
    {
        // A field adds at least its '=', so body is non-empty after the first one even if name and
        // value are empty.
        if (!body.empty())
            body += '&';
        encode(body, name);
        body += '=';
        encode(body, value);
    }
    return body;
}

bool FormCodec::IsUtf8(std::string_view text)
{
    return engine::IsValidUtf8(text);
}

} // namespace zentu::server
