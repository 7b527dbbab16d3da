#pragma once

#include "core/EventMessage.h"
#include "core/server/DatabaseResultObject.h"
#include "core/server/ServerReply.h"

#include "engine/serial/FieldTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zentu
{

// One operation asked of the game server. ServerAction<> is the base every action derives from (it is what the
// server module queues and publishes); ServerAction<R> is an action sent on its own whose reply is read into R.
//
// An action names its route (id), fills its own form fields in its constructor, in the order they are sent, and
// applies an accepted reply to local data in OnSuccess. The server client adds the common fields
// ("clientVersion", "variant", "timestamp", "token") to the same fields before every send.
template <typename TResult = void>
class ServerAction;

template <>
class ServerAction<void> : public EventMessage
{
public:
    // Field name to text value, in the order the fields are sent.
    using PostData = std::vector<std::pair<std::string, std::string>>;

    ~ServerAction() override = default;
    ServerAction(const ServerAction&) = delete;
    ServerAction& operator=(const ServerAction&) = delete;

    PostData postData;

    // The route: the last segment of the address, and an entry's name inside a batch. A fixed lower-case word per
    // class.
    [[nodiscard]] virtual std::string_view id() const = 0;
    // Applies an accepted reply to local data; throwing refuses the reply, and the request goes to the player's
    // retry. It may run again on a later reply of the same request.
    virtual void OnSuccess() = 0;
    // Reads the reply text; returns when it was accepted and applied, throws to refuse it.
    virtual void OnResponse(std::string_view response) = 0;

    // Replaces every field at once.
    void SetPostData(PostData fields) { postData = std::move(fields); }
    // Sets one field: an existing one keeps its place, a new one goes last.
    void SetField(std::string_view name, std::string value);
    // The value of a field; null when the action has none of that name.
    [[nodiscard]] const std::string* GetField(std::string_view name) const;

    // The action's class name as logs show it ("EvolveHeroAction").
    [[nodiscard]] std::string ClassName() const;

    // Stored actions keep their fields (a batch waiting for the server).
    static void DeclareFields(engine::FieldTable<ServerAction>& fields);

    // Field values are text: integers in decimal, booleans "True" or "False".
    [[nodiscard]] static std::string FieldText(std::int64_t value) { return std::to_string(value); }
    [[nodiscard]] static std::string FieldText(bool value) { return value ? "True" : "False"; }

    // The message of a refused reply: the server's reason and the (redacted) reply.
    [[nodiscard]] static std::string RefusalMessage(std::string_view reason, std::string_view response);
    // The same for a batched action sent on its own.
    [[nodiscard]] static std::string BadRequestMessage(std::string_view response);

protected:
    ServerAction() = default;

    // Reads the reply into result (null for an empty or "null" reply, which throws); true when its result is
    // Success. Throws ServerReplyError for a reply that cannot be read.
    template <typename TResult>
    [[nodiscard]] bool ReadReply(std::shared_ptr<TResult>& result, std::string_view response) const
    {
        result = detail::ReadServerReply<TResult>(response, id());
        if (result == nullptr)
            throw ServerReplyError("The reply to \"" + std::string(id()) + "\" is empty: there is no result to read");
        return result->id == DatabaseResult::Success;
    }

    // Appends a field, for constructors filling theirs in order.
    void AddField(std::string name, std::string value) { postData.emplace_back(std::move(name), std::move(value)); }
};

template <typename TResult>
class ServerAction : public ServerAction<>
{
    static_assert(std::is_base_of_v<DatabaseResultObject, TResult>, "a reply class derives from DatabaseResultObject");

public:
    // The reply read by the last OnResponse; null before the first reply and after an empty or "null" one. A
    // refused reply stays here as it was read.
    std::shared_ptr<TResult> serverResult;

    void OnResponse(std::string_view response) override
    {
        if (ReadReply(serverResult, response))
        {
            OnSuccess();
            return;
        }
        throw ServerReplyError(RefusalMessage(serverResult->error, response));
    }

protected:
    ServerAction() = default;
};

} // namespace zentu
