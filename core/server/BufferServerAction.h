#pragma once

#include "core/server/ServerAction.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace zentu
{

// An action collected into a batch instead of being sent alone: the server module's BufferAction takes it, and it
// travels as one entry of the next "processbuffer" request. BufferServerAction<> is the kind; BufferServerAction<R>
// reads R when a derived part chooses to send one through LoadRequest.
//
// A batched action gets no reply of its own: its OnSuccess runs when its batch was accepted, and its serverResult
// stays null then. Every batched class can be made without arguments, so a batch stored on the device can be made
// again (see BufferedActions.h, the closed list of them).
template <typename TResult = void>
class BufferServerAction;

template <>
class BufferServerAction<void> : public ServerAction<>
{
protected:
    BufferServerAction() = default;
};

template <typename TResult>
class BufferServerAction : public BufferServerAction<>
{
    static_assert(std::is_base_of_v<DatabaseResultObject, TResult>, "a reply class derives from DatabaseResultObject");

public:
    std::shared_ptr<TResult> serverResult;

    void OnResponse(std::string_view response) override
    {
        if (ReadReply(serverResult, response))
        {
            OnSuccess();
            return;
        }
        throw ServerReplyError(BadRequestMessage(response));
    }

protected:
    BufferServerAction() = default;
};

} // namespace zentu
