#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentu::server
{

// The text fields of one request or one batched entry, read by name. A missing or malformed value is never an
// error: the typed reads give nothing and leave a "rule:" note naming the field, and the rules go on without it.
class RequestFields final
{
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    RequestFields(const Fields& fields, std::string action, std::vector<std::string>& notes)
        : m_Fields(&fields)
        , m_Action(std::move(action))
        , m_Notes(&notes)
    {
    }

    // The first field of that name.
    [[nodiscard]] std::optional<std::string_view> Text(std::string_view name) const;
    [[nodiscard]] std::optional<std::int64_t> Integer(std::string_view name) const;
    [[nodiscard]] std::optional<bool> Boolean(std::string_view name) const;
    // Like Integer, but a value missing, malformed or outside the int range reads as `fallback`.
    [[nodiscard]] int IntOr(std::string_view name, int fallback) const;
    [[nodiscard]] bool BoolOr(std::string_view name, bool fallback) const;

private:
    // The value itself is left out: a field's text is the client's, and could be anything.
    void NoteBadValue(std::string_view name, std::string_view expected) const;

    const Fields* m_Fields; // outlives this reader
    std::string m_Action;
    std::vector<std::string>* m_Notes;
};

} // namespace zentu::server
