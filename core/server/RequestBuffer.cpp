#include "core/server/RequestBuffer.h"

#include "core/PersistenceModule.h"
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
        m_Data.buffers.push_back(std::move(batch));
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
    m_CurrentBuffer.Add(std::move(action));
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
        if (!self.m_Data.buffers.empty())
        {
            const bool sent = co_await SendFirstBatch(serverModule, self);
            if (!sent)
                co_await engine::WaitRealSeconds(RequestBuffer::TickSeconds);
            continue;
        }
        co_await engine::WaitRealSeconds(RequestBuffer::TickSeconds);
        if (!self.m_CurrentBuffer.empty() && serverModule.RealtimeNow() > self.m_SendTime)
        {
            // The batch joins the backlog before it is sent; later additions start the next one.
            self.m_Data.buffers.push_back(std::exchange(self.m_CurrentBuffer, ServerActionsBuffer()));
            self.SaveBuffers();
        }
    }
}

engine::Task<bool> SendFirstBatch(ServerModule& serverModule, RequestBuffer& self)
{
    const std::shared_ptr<ServerRequest> request =
        self.m_Data.buffers.front().GetFinalServerRequest(serverModule.RealtimeNow());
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
    try
    {
        co_await serverModule.SendRequest(request);
    }
    catch (...)
    {
        failed = true;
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
