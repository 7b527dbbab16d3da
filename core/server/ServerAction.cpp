/*
 * Holds the parts of an action that do not depend on its reply class: the ordered form fields,
 * found by walking the list from the front, and the texts of a refused reply.
 */
#include "core/server/ServerAction.h"

#include "engine/base/TypeInfo.h"
#include "engine/serial/Redaction.h"

namespace zentu
{

void ServerAction<>::SetField(std::string_view name, std::string value)
{
    for (auto& [fieldName, fieldValue] : postData)
    {
        if (fieldName == name)
        {
            fieldValue = std::move(value);
            return;
        }
    }
    // Reached only when no field has this name, so setting the common fields again before a resend
    // replaces their values and does not lengthen the form.
    postData.emplace_back(std::string(name), std::move(value));
}

const std::string* ServerAction<>::GetField(std::string_view name) const
{
    for (const auto& [fieldName, fieldValue] : postData)
    {
        if (fieldName == name)
            return &fieldValue;
    }
    // A non-null result points into postData, so it holds only until a field is added or the list
    // is replaced.
    return nullptr;
}

std::string ServerAction<>::ClassName() const
{
    return std::string(TypeName());
}

void ServerAction<>::DeclareFields(engine::FieldTable<ServerAction>& fields)
{
    fields.Add("postData", &ServerAction::postData);
}

std::string ServerAction<>::RefusalMessage(std::string_view reason, std::string_view response)
{
    std::string message = "Client-Server error.\nReason =  ";
    message += reason;
    message += " !\n\nFull response for devs = ";
    message += engine::RedactSecrets(response);
    return message;
}

std::string ServerAction<>::BadRequestMessage(std::string_view response)
{
    return "Bad request! Error sent from server! Server response = " + engine::RedactSecrets(response);
}

} // namespace zentu
