#pragma once

#include <memory>

namespace zentu
{

template <typename TResult>
class ServerAction;

// One request in the server module's queue: the action it carries and what the queue knows of it. Made by whoever
// sends the action, shared with the queue until the request is done.
class ServerRequest final
{
public:
    enum class Priority
    {
        High = 0,
        Normal = 1,
    };

    // startTime: the real time since start-up now, as the server module gives it (ServerModule::RealtimeNow).
    ServerRequest(std::shared_ptr<ServerAction<void>> action, float startTime);

    float requestStartTime = 0.0f; // real time since start-up when the request was made
    // Real seconds from requestStartTime to the latest reply: queueing, every attempt and every wait for the
    // player's retry included. 0 until a reply arrives.
    float duration = 0.0f;
    // Released by the queue pump to run; stays set until the request leaves the queue.
    bool isQueued = false;
    const std::shared_ptr<ServerAction<void>> serverAction;

    // Every request of the game is Normal; High exists for the queue's release rule.
    [[nodiscard]] Priority priority() const { return Priority::Normal; }

    // A reply arrived at now (real time since start-up): duration = now - requestStartTime.
    void RequestDone(float now);
};

} // namespace zentu
