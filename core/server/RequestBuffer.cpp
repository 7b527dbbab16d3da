#include "core/server/RequestBuffer.h"

#include "core/PersistenceModule.h"
#include "core/server/RequestDroppedError.h"
#include "core/server/ServerActionSendBuffer.h"
#include "core/server/ServerModule.h"
#include "core/server/ServerRequest.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zentu
{

RequestBuffer::RequestBuffer(ServerModule& serverModule, PersistenceModule& persistenceModule)
    : m_ServerModule(&serverModule)
    , m_PersistenceModule(&persistenceModule)
{
}

void RequestBuffer::Init()
{
    if (m_Loaded)
        return;
    BufferedActionsData stored = m_PersistenceModule->Load<BufferedActionsData>(StorageKey);
    for (ServerActionsBuffer& batch : stored.buffers)
    {
        // A batch whose entries were all dropped (classes no longer known) has nothing left to send.
        if (batch.empty())
        {
            ENGINE_LOG_WARNING("RequestBuffer: a stored batch of ", batch.id, " has no action left; it is dropped");
            continue;
        }
        if (batch.batchId.empty())
            batch.batchId = ServerActionsBuffer::NewBatchId();
        if (m_AccountProvider && !batch.HasOwner())
        {
            // Stored by a version that kept no owners: this device made it for the login it had then, which is the
            // stored one when there is one still.
            Claim(batch);
            if (!batch.HasOwner())
            {
                batch.environment = m_ServerModule->enviroment.name;
                batch.account = UnknownAccount;
                ENGINE_LOG_WARNING("RequestBuffer: a stored batch was made for a login that is not there any more; "
                                   "it is kept and not sent: ",
                                   batch.DescribeActions());
            }
        }
        m_Data.buffers.push_back(std::move(batch));
    }
    if (const auto owner = CurrentOwner())
    {
        const auto elsewhere = std::count_if(m_Data.buffers.begin(), m_Data.buffers.end(), [&owner](const auto& batch) {
            return !batch.BelongsTo(owner->first, owner->second);
        });
        if (elsewhere > 0)
            ENGINE_LOG("RequestBuffer: ", elsewhere,
                       elsewhere == 1 ? " stored batch belongs" : " stored batches belong",
                       " to another server or account; kept, and never sent to this one");
    }
    m_Loaded = true;
    // Written back at once: a batch stored before it had an id got one just now, and it must be sent with that id
    // every time, a run cut short after the first send included.
    if (!m_CurrentBuffer.empty() || !m_Data.buffers.empty())
        SaveBuffers();
    m_SendLoop = SendBatches(*m_ServerModule, *this);
}

void RequestBuffer::AddAction(std::shared_ptr<BufferServerAction<>> action)
{
    if (action == nullptr)
        throw std::invalid_argument("RequestBuffer::AddAction: no action");
    m_SendTime = m_ServerModule->RealtimeNow() + DelaySeconds;
    // The account the player did it with: a login that changes before the batch goes does not take it over.
    Claim(m_CurrentBuffer);
    m_CurrentBuffer.Add(std::move(action));
    SaveBuffers();
}

void RequestBuffer::ForgetAccount(std::string_view account)
{
    const std::string& environment = m_ServerModule->enviroment.name;
    std::vector<ServerActionsBuffer>& backlog = m_Data.buffers;
    for (auto batch = backlog.begin(); batch != backlog.end();)
    {
        if (!batch->BelongsTo(environment, account))
        {
            ++batch;
            continue;
        }
        ENGINE_LOG_WARNING(
            "RequestBuffer: the server of ", environment,
            " no longer knows the account of a batch; its actions are dropped: ", batch->DescribeActions());
        batch = backlog.erase(batch);
    }
    if (!m_CurrentBuffer.empty() && m_CurrentBuffer.BelongsTo(environment, account))
    {
        ENGINE_LOG_WARNING("RequestBuffer: the server of ", environment,
                           " no longer knows the account of the batch being filled; its actions are dropped: ",
                           m_CurrentBuffer.DescribeActions());
        m_CurrentBuffer = ServerActionsBuffer();
    }
    SaveBuffers();
}

std::optional<std::pair<std::string, std::string>> RequestBuffer::CurrentOwner() const
{
    if (!m_AccountProvider)
        return std::nullopt;
    std::optional<std::string> account = m_AccountProvider();
    if (!account || account->empty())
        return std::nullopt;
    return std::make_pair(m_ServerModule->enviroment.name, std::move(*account));
}

void RequestBuffer::Claim(ServerActionsBuffer& batch) const
{
    if (batch.HasOwner())
        return;
    if (auto owner = CurrentOwner())
    {
        batch.environment = std::move(owner->first);
        batch.account = std::move(owner->second);
    }
}

std::optional<std::size_t> RequestBuffer::NextBatch() const
{
    if (m_Data.buffers.empty())
        return std::nullopt;
    // Without an account manager there is one login, whatever it is: every batch is its.
    if (!m_AccountProvider)
        return 0;
    const auto owner = CurrentOwner();
    if (!owner)
        return std::nullopt;
    for (std::size_t i = 0; i < m_Data.buffers.size(); ++i)
    {
        if (m_Data.buffers[i].BelongsTo(owner->first, owner->second))
            return i;
    }
    return std::nullopt;
}

void RequestBuffer::Drop(const std::vector<std::shared_ptr<BufferServerAction<>>>& actions, std::string_view why)
{
    std::vector<ServerActionsBuffer>& backlog = m_Data.buffers;
    const auto found = std::find_if(backlog.begin(), backlog.end(), [&actions](const ServerActionsBuffer& batch) {
        return batch.serverActions == actions;
    });
    if (found == backlog.end())
        return;
    ENGINE_LOG_WARNING("RequestBuffer: ", why, "; its actions are dropped: ", found->DescribeActions());
    backlog.erase(found);
    SaveBuffers();
}

void RequestBuffer::SaveBuffers()
{
    if (!m_Loaded)
        return;
    BufferedActionsData stored = m_Data;
    if (!m_CurrentBuffer.empty())
        stored.buffers.push_back(m_CurrentBuffer);
    m_PersistenceModule->Save(StorageKey, stored);
}

engine::Task<> SendBatches(ServerModule& serverModule, RequestBuffer& self)
{
    for (;;)
    {
        if (const std::optional<std::size_t> next = self.NextBatch())
        {
            const bool sent = co_await SendBatch(serverModule, self, *next);
            if (!sent)
                co_await engine::WaitRealSeconds(RequestBuffer::TickSeconds);
            continue;
        }
        co_await engine::WaitRealSeconds(RequestBuffer::TickSeconds);
        if (!self.m_CurrentBuffer.empty() && serverModule.RealtimeNow() > self.m_SendTime)
        {
            // A batch begun without a login goes to the first one there is; until then it waits here.
            self.Claim(self.m_CurrentBuffer);
            if (self.m_AccountProvider && !self.m_CurrentBuffer.HasOwner())
                continue;
            // The batch joins the backlog before it is sent; later additions start the next one.
            self.m_Data.buffers.push_back(std::exchange(self.m_CurrentBuffer, ServerActionsBuffer()));
            self.SaveBuffers();
        }
    }
}

engine::Task<bool> SendBatch(ServerModule& serverModule, RequestBuffer& self, std::size_t index)
{
    const std::shared_ptr<ServerRequest> request =
        self.m_Data.buffers.at(index).GetFinalServerRequest(serverModule.RealtimeNow());
    // The batch leaves the stored backlog the moment its reply is accepted, before anything else runs: a quit in
    // between would keep an accepted batch and send it a second time.
    auto& sendBuffer = static_cast<ServerActionSendBuffer&>(*request->serverAction);
    sendBuffer.SetOnAccepted([buffer = &self, alive = std::weak_ptr<bool>(self.m_Alive),
                              actions = sendBuffer.buffer.serverActions] {
        if (alive.expired())
            return;
        std::vector<ServerActionsBuffer>& backlog = buffer->m_Data.buffers;
        const auto sent = std::find_if(backlog.begin(), backlog.end(), [&actions](const ServerActionsBuffer& batch) {
            return batch.serverActions == actions;
        });
        if (sent != backlog.end())
            backlog.erase(sent);
        buffer->SaveBuffers();
    });
    bool failed = false;
    bool dropped = false;
    try
    {
        co_await serverModule.SendRequest(request);
    }
    catch (const RequestDroppedError&)
    {
        dropped = true;
    }
    catch (...)
    {
        failed = true;
    }
    if (dropped)
    {
        // Its account is gone; the account manager has usually dropped it already.
        self.Drop(sendBuffer.buffer.serverActions, "the server refused the login of a batch");
        co_return true;
    }
    if (failed)
    {
        // The server module logged why.
        ENGINE_LOG_WARNING("RequestBuffer: the batch is kept and sent again on the next tick");
        co_return false;
    }
    co_return true;
}

} // namespace zentu
