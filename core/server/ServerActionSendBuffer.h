#pragma once

#include "core/server/ServerAction.h"
#include "core/server/ServerActionsBuffer.h"

#include <functional>
#include <string_view>
#include <utility>

namespace zentu
{

// The reply to "processbuffer": the common head alone.
struct SendBufferResult : DatabaseResultObject
{
};

// The request that carries one batch. Its own fields: "buffer", the batch's actions in order as
// [{"Item1": the action's id, "Item2": {its own fields}}, ...], compact, then "batchId", by which the server
// answers a batch it already applied with that batch's reply instead of applying it again. The common fields go
// once, on this request.
class ServerActionSendBuffer final : public ServerAction<SendBufferResult>
{
    ENGINE_TYPE(ServerActionSendBuffer)

public:
    using SendBufferResult = zentu::SendBufferResult;

    // Fixes the "buffer" text now (and logs it): a retry posts the same text again.
    explicit ServerActionSendBuffer(ServerActionsBuffer batch);

    const ServerActionsBuffer buffer;

    [[nodiscard]] std::string_view id() const override { return "processbuffer"; }
    // {"buffer": the batch's text, "batchId": the batch's id}; no "batchId" for a batch that has none.
    [[nodiscard]] PostData GetPostData() const;
    // Runs OnSuccess of every action of the batch, in order; an action that throws refuses the batch's reply.
    // Then runs the accepted callback, if any.
    void OnSuccess() override;

    // Runs once every action took the accepted reply, before the server module publishes anything.
    void SetOnAccepted(std::function<void()> accepted) { m_OnAccepted = std::move(accepted); }

private:
    std::function<void()> m_OnAccepted;
};

} // namespace zentu
