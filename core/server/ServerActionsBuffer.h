#pragma once

#include "core/server/BufferServerAction.h"

#include "engine/serial/FieldTable.h"

#include <memory>
#include <string>
#include <vector>

namespace zentu
{

class ServerRequest;

// One batch of batched actions, in the order they were added. Copies share the actions: the batch waiting on the
// device and the request carrying it are one set of actions.
class ServerActionsBuffer final
{
public:
    // A new, empty batch whose id is today's UTC date ("Sunday, 27 December 2026"); nothing reads the id.
    ServerActionsBuffer();

    std::string id;
    std::vector<std::shared_ptr<BufferServerAction<>>> serverActions;

    [[nodiscard]] bool empty() const { return serverActions.empty(); }

    // Appends an action; a null one is refused with std::invalid_argument.
    void Add(std::shared_ptr<BufferServerAction<>> action);

    // A new request (made now) carrying this batch as one "processbuffer" action. Its "buffer" text is fixed here
    // and logged.
    [[nodiscard]] std::shared_ptr<ServerRequest> GetFinalServerRequest() const;

    // Stored on the device with the closed list of batched action classes (BufferedActions.h).
    static void DeclareFields(engine::FieldTable<ServerActionsBuffer>& fields);
};

} // namespace zentu
