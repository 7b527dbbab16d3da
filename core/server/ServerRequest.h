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

    // Taken now: requestStartTime is the real time since start-up of the calling thread's world (0 without one).
    explicit ServerRequest(std::shared_ptr<ServerAction<void>> action);

    float requestStartTime = 0.0f;
    // Real seconds from requestStartTime to the latest reply: queueing, every attempt and every wait for the
    // player's retry included. 0 until a reply arrives.
    float duration = 0.0f;
    // Released by the queue pump to run; stays set until the request leaves the queue.
    bool isQueued = false;
    const std::shared_ptr<ServerAction<void>> serverAction;

    // Every request of the game is Normal; High exists for the queue's release rule.
    [[nodiscard]] Priority priority() const { return Priority::Normal; }

    // A reply arrived: duration = real time now - requestStartTime.
    void RequestDone();

    // The real time since start-up of the calling thread's world, in seconds; 0 without one.
    [[nodiscard]] static float RealtimeNow();
};

} // namespace zentu
