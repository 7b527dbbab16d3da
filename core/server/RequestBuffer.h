#pragma once

#include "core/server/BufferServerAction.h"
#include "core/server/ServerActionsBuffer.h"

#include "engine/async/Task.h"
#include "engine/serial/FieldTable.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentu
{

class PersistenceModule;
class ServerModule;

// Collects batched actions and sends them as one "processbuffer" request once no new action has come for
// DelaySeconds, checked every TickSeconds. One batch is in flight at a time: actions that come meanwhile form the
// next batch. Batches not yet accepted stay in the backlog.
//
// The backlog and the batch being filled are written to the device (under StorageKey) after every change, so what
// the player paid for locally reaches the server even after a quit; at start-up the stored batches are sent first,
// one after another. A batch whose reply was lost is sent again, with its own batch id, by which the server applies
// it only once.
//
// With an account provider (the account manager's), every batch belongs to the server environment and the account
// it was made for, and goes only to that environment's server with that account's login: batches wait while there
// is no login, a batch of another environment or account stays on the device unsent, and the batches of an account
// the server forgot are dropped, each with a warning naming its actions.
//
// One instance, made by the container of the core scene with the server module and the persistence module. Main
// thread only.
class RequestBuffer final
{
public:
    static constexpr std::string_view StorageKey = "BufferedActionsData";
    static constexpr float DelaySeconds = 2.0f;
    static constexpr double TickSeconds = 0.3;
    // The account of a batch stored by a version that kept no owners, when there was no login at start to give
    // it: such a batch stays on the device and is never sent.
    static constexpr std::string_view UnknownAccount = "-";

    // The key of the account the current login belongs to; none while there is no login (none yet, or one being
    // renewed).
    using AccountProvider = std::function<std::optional<std::string>()>;

    // The backlog as it is stored.
    struct BufferedActionsData
    {
        std::vector<ServerActionsBuffer> buffers;

        static void DeclareFields(engine::FieldTable<BufferedActionsData>& fields)
        {
            fields.Add("buffers", &BufferedActionsData::buffers);
        }
    };

    RequestBuffer(ServerModule& serverModule, PersistenceModule& persistenceModule);
    RequestBuffer(const RequestBuffer&) = delete;
    RequestBuffer& operator=(const RequestBuffer&) = delete;

    // Once, from the server module's Init: reads the stored backlog and starts the send loop, which runs as long
    // as the server module does. Actions added before it stay in the current batch.
    void Init();
    // Appends to the current batch, which is then due DelaySeconds of real time from now. A null action is refused
    // with std::invalid_argument.
    void AddAction(std::shared_ptr<BufferServerAction<>> action);
    // Writes the backlog with the current batch after it; nothing before Init, which would lose the stored backlog.
    void SaveBuffers();
    // Set once, before Init, by the account manager.
    void SetAccountProvider(AccountProvider provider) { m_AccountProvider = std::move(provider); }
    // The server no longer knows the account: its batches of the current environment, the one being filled
    // included, are dropped with a warning each.
    void ForgetAccount(std::string_view account);

    // Whether a stored batch of the current login is still to be sent or accepted.
    [[nodiscard]] bool HasBatchToSend() const { return NextBatch().has_value(); }
    [[nodiscard]] const ServerActionsBuffer& CurrentBuffer() const { return m_CurrentBuffer; }
    [[nodiscard]] const BufferedActionsData& Backlog() const { return m_Data; }

private:
    // The send loop and its steps are the server module's work (their first parameter), so they end with the
    // module, before this buffer goes. Free functions: a static member coroutine would not be handed its owner.
    friend engine::Task<> SendBatches(ServerModule& serverModule, RequestBuffer& buffer);
    friend engine::Task<bool> SendBatch(ServerModule& serverModule, RequestBuffer& buffer, std::size_t index);

    // The current environment and account; none while there is no login. Only with an account provider.
    [[nodiscard]] std::optional<std::pair<std::string, std::string>> CurrentOwner() const;
    // Gives the batch its owner when it has none and there is a login (with an account provider).
    void Claim(ServerActionsBuffer& batch) const;
    // The first batch of the backlog that may go now; none when none may.
    [[nodiscard]] std::optional<std::size_t> NextBatch() const;
    // Drops the backlog's batch of these actions, when it is still there, with a warning that says why.
    void Drop(const std::vector<std::shared_ptr<BufferServerAction<>>>& actions, std::string_view why);

    ServerModule* m_ServerModule;
    PersistenceModule* m_PersistenceModule;
    ServerActionsBuffer m_CurrentBuffer;
    float m_SendTime = 0.0f; // real time after which the current batch may go; 0 until the first addition
    BufferedActionsData m_Data;
    bool m_Loaded = false;
    AccountProvider m_AccountProvider;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true); // tells an accepted batch whether we are still here
    engine::Task<> m_SendLoop;
};

} // namespace zentu
