/*
 * Posts a token followed by a caller's named values, each converted to text according to the type
 * it holds.
 */
#include "core/server/SaveDataServerAction.h"

#include "engine/base/Log.h"
#include "engine/serial/EnumNames.h"

#include <type_traits>
#include <utility>

namespace zentu
{

SaveDataServerAction::SaveDataServerAction(const Values& values, std::string token)
{
    AddField("token", std::move(token));
    // Fields keep the iteration order of values; an empty set adds nothing after the token.
    for (const auto& [name, value] : values)
        AddField(name, ValueText(value));
}

void SaveDataServerAction::OnSuccess()
{
    ENGINE_LOG("#PLENK# DatabaseResult = ", engine::EnumToName(serverResult->id).value_or(""));
}

std::string SaveDataServerAction::ValueText(const Value& value)
{
    return std::visit(
        [](const auto& held) -> std::string {
            using Held = std::decay_t<decltype(held)>;
            // Decided at compile time for each held type: a string passes unchanged.
            if constexpr (std::is_same_v<Held, std::string>)
                return held;
            else
                return FieldText(held);
        },
        value);
}

} // namespace zentu
