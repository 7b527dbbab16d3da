#pragma once

#include "core/server/BufferServerAction.h"
#include "core/server/ServerActionsBuffer.h"

#include "engine/async/Task.h"
#include "engine/serial/FieldTable.h"

#include <memory>
#include <string_view>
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
// One instance, made by the container of the core scene with the server module and the persistence module. Main
// thread only.
class RequestBuffer final
{
public:
    static constexpr std::string_view StorageKey = "BufferedActionsData";
    static constexpr float DelaySeconds = 2.0f;
    static constexpr double TickSeconds = 0.3;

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

    [[nodiscard]] const ServerActionsBuffer& CurrentBuffer() const { return m_CurrentBuffer; }
    [[nodiscard]] const BufferedActionsData& Backlog() const { return m_Data; }

private:
    // The send loop and its steps are the server module's work (their first parameter), so they end with the
    // module, before this buffer goes. Free functions: a static member coroutine would not be handed its owner.
    friend engine::Task<> SendBatches(ServerModule& serverModule, RequestBuffer& buffer);
    friend engine::Task<bool> SendFirstBatch(ServerModule& serverModule, RequestBuffer& buffer);

    ServerModule* m_ServerModule;
    PersistenceModule* m_PersistenceModule;
    ServerActionsBuffer m_CurrentBuffer;
    float m_SendTime = 0.0f; // real time after which the current batch may go; 0 until the first addition
    BufferedActionsData m_Data;
    bool m_Loaded = false;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true); // tells an accepted batch whether we are still here
    engine::Task<> m_SendLoop;
};

} // namespace zentu
