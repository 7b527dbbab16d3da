/*
 * Packs a whole batch into the form fields of a single request and, when the server accepts it,
 * passes the success on to each action of the batch.
 */
#include "core/server/ServerActionSendBuffer.h"

#include "engine/base/Log.h"
#include "engine/serial/Json.h"
#include "engine/serial/Records.h"

#include <utility>

namespace zentu
{

ServerActionSendBuffer::ServerActionSendBuffer(ServerActionsBuffer batch)
    : buffer(std::move(batch))
{
    // GetPostData reads buffer, which the initialiser above has already filled.
    SetPostData(GetPostData());
}

ServerAction<>::PostData ServerActionSendBuffer::GetPostData() const
{
    engine::Json entries = engine::Json::array();
    for (const auto& action : buffer.serverActions)
    {
        engine::Json fields = engine::Json::object();
        for (const auto& [name, value] : action->postData)
            fields[name] = value;
        engine::Json entry = engine::Json::object();
        entry["Item1"] = std::string(action->id());
        entry["Item2"] = std::move(fields);
        entries.push_back(std::move(entry));
    }
    std::string text = engine::ToCompactText(entries);
    ENGINE_LOG("#PLENK PostData buffer = ", text);
    PostData fields{{"buffer", std::move(text)}};
    // Without an id the server cannot tell a repeat, but the batch still goes: keeping it back would lose it.
    if (!buffer.batchId.empty())
        fields.emplace_back("batchId", buffer.batchId);
    return fields;
}

void ServerActionSendBuffer::OnSuccess()
{
    // A throw leaves the loop, so the accepted callback does not run. A later accepted reply
    // starts again from the first action, including those that had already taken the earlier one.
    for (const auto& action : buffer.serverActions)
        action->OnSuccess();
    ENGINE_LOG("#PLENK ServerActionSendBuffer OnSuccess");
    if (m_OnAccepted)
        m_OnAccepted();
}

} // namespace zentu
