#pragma once

#include "core/server/BufferServerAction.h"

#include "engine/serial/FieldTable.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zentu
{

class ServerRequest;

// One batch of batched actions, in the order they were added. Copies share the actions: the batch waiting on the
// device and the request carrying it are one set of actions.
class ServerActionsBuffer final
{
public:
    // A new, empty batch whose id is today's UTC date ("Sunday, 27 December 2026"; nothing reads it) and whose
    // batchId is new and random.
    ServerActionsBuffer();

    std::string id;
    // Sent with the batch, so that the server applies it once however often it arrives: a reply lost to the
    // time-out or a dropped connection, or a quit before the reply, sends the same batch again. Random (128 bits,
    // URL-safe base64); empty only when the system's random source failed.
    std::string batchId;
    // Whose batch it is: the name of the server environment and the account it was made for (a key naming the
    // account, never its login). Set once there is a login, when the first action comes or the batch is due; empty
    // until then, and in a batch stored by a version that did not keep them.
    std::string environment;
    std::string account;
    std::vector<std::shared_ptr<BufferServerAction<>>> serverActions;

    [[nodiscard]] bool empty() const { return serverActions.empty(); }
    [[nodiscard]] bool HasOwner() const { return !environment.empty(); }
    [[nodiscard]] bool BelongsTo(std::string_view environmentName, std::string_view accountKey) const
    {
        return environment == environmentName && account == accountKey;
    }
    // The actions as the log names them: each id with its fields ("evolvehero {"heroId":"Vanguard",...}").
    [[nodiscard]] std::string DescribeActions() const;

    // Appends an action; a null one is refused with std::invalid_argument.
    void Add(std::shared_ptr<BufferServerAction<>> action);

    // A new request, made at now (real time since start-up), carrying this batch as one "processbuffer" action. Its
    // "buffer" text is fixed here and logged.
    [[nodiscard]] std::shared_ptr<ServerRequest> GetFinalServerRequest(float now) const;

    // A new random batch id; empty (and logged) when the system's random source fails.
    [[nodiscard]] static std::string NewBatchId();

    // Stored on the device with the closed list of batched action classes (BufferedActions.h). A stored batch
    // written before batch ids existed reads with a new one.
    static void DeclareFields(engine::FieldTable<ServerActionsBuffer>& fields);
};

} // namespace zentu
