#pragma once

#include "engine/serial/FieldTable.h"
#include "engine/serial/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine
{

// Plain records as JSON text: player-data parts from the server, entries of the preferences store. The record type
// declares its members with DeclareFields like any other field table.

// The text as a JSON object; none, with an error naming label, for text that is not JSON or not an object. The text
// itself is never logged: records carry tokens.
[[nodiscard]] std::optional<Json> ParseJsonObject(std::string_view text, std::string_view label);

// Compact JSON, members in their order, no blanks. Text that is not valid UTF-8 is written with U+FFFD in its place
// rather than failing.
[[nodiscard]] std::string ToCompactText(const Json& value);
// The same with four-space indents, for files people edit.
[[nodiscard]] std::string ToIndentedText(const Json& value);

// A new default T with the members of text read into it (Tolerant by default: missing and unknown members are
// fine). None when text is not a JSON object.
template <typename T>
[[nodiscard]] std::optional<T> ReadRecord(std::string_view text, std::string_view label = "record",
                                          FieldReadMode mode = FieldReadMode::Tolerant)
{
    const std::optional<Json> object = ParseJsonObject(text, label);
    if (!object)
        return std::nullopt;
    std::optional<T> record(std::in_place);
    FieldReadContext context(std::string(label), mode);
    FieldsOf<T>().Read(*record, *object, context);
    return record;
}

// Reads the members of text into an existing record; the members text does not name keep their values. False, and
// the record untouched, when text is not a JSON object.
template <typename T>
[[nodiscard]] bool ReadRecordInto(T& target, std::string_view text, std::string_view label = "record",
                                  FieldReadMode mode = FieldReadMode::Tolerant)
{
    const std::optional<Json> object = ParseJsonObject(text, label);
    if (!object)
        return false;
    FieldReadContext context(std::string(label), mode);
    FieldsOf<T>().Read(target, *object, context);
    return true;
}

// The record as compact JSON, members in declaration order.
template <typename T>
[[nodiscard]] std::string WriteRecord(const T& record)
{
    return ToCompactText(FieldsOf<T>().Write(record));
}

} // namespace engine
