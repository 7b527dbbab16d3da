#pragma once

#include "engine/serial/EnumNames.h"
#include "engine/serial/FieldTable.h"

#include <cstdint>
#include <string>

namespace zentu
{

// The result a game server reply opens with. Only Success is named: any other value, 0 included (a reply without
// "id"), means the server refused the request.
enum class DatabaseResult : std::int32_t
{
    Success = 1,
};

} // namespace zentu

template <>
struct engine::EnumNames<zentu::DatabaseResult>
{
    static constexpr engine::EnumName<zentu::DatabaseResult> entries[] = {
        {zentu::DatabaseResult::Success, "Success"},
    };
};

namespace zentu
{

// The head of every game server reply: every reply class derives from it and adds the members of its own route.
struct DatabaseResultObject
{
    DatabaseResult id{};
    std::string error; // the server's reason for a refusal; empty when it gave none

    static void DeclareFields(engine::FieldTable<DatabaseResultObject>& fields)
    {
        fields.Add("id", &DatabaseResultObject::id);
        fields.Add("error", &DatabaseResultObject::error);
    }
};

} // namespace zentu
