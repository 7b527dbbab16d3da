/*
 * Builds a form body in one pass; names and values go through the same escaping, so an '&' or '='
 * inside them becomes %26 or %3D and cannot pass for a separator.
 */
#include "engine/platform/HttpForm.h"

#include <string_view>

namespace engine
{

namespace
{

void AppendEncoded(std::string& into, std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (const char c : text)
    {
        // Plain char may be signed, and a negative value would index outside Hex. Byte 0xC3 gives
        // 12 and 3, hence %C3.
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9') || c == '*' || c == '-' || c == '.' || c == '_';
        if (kept)
            into += c;
        else if (c == ' ')
            into += '+';
        else
        {
            into += '%';
            into += Hex[byte >> 4];
            into += Hex[byte & 0x0F];
        }
    }
}

} // namespace

std::string EncodeForm(const HttpForm& fields)
{
    std::string body;
    for (const HttpField& field : fields)
    {
        // Each field adds at least its '=', so the test holds even for empty fields: two of them
        // give "=&=".
        if (!body.empty())
            body += '&';
        AppendEncoded(body, field.name);
        body += '=';
        AppendEncoded(body, field.value);
    }
    return body;
}

} // namespace engine
