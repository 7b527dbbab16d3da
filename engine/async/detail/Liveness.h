#pragma once

#include <coroutine>
#include <memory>

namespace engine::detail
{

struct LifeToken;

// Shared by a coroutine frame and every wait that would resume it, so a wait whose frame has gone (a stopped
// routine, a shutdown) is dropped instead of resumed.
struct Liveness
{
    std::coroutine_handle<> frame;
    // The life of the object whose work the frame is; null for a frame that belongs to nobody. Once it reads dead
    // the frame is never resumed again: `cancel` ends it in place of the resume.
    std::shared_ptr<const LifeToken> owner;
    void (*cancel)(Liveness& liveness) = nullptr;
    bool alive = true; // false once the frame is destroyed or has been asked to stop
    bool running = false; // the frame is executing now; a stop then takes effect at its next suspension
    bool destroyed = false;

    [[nodiscard]] bool OwnerGone() const;
};
using LivenessPtr = std::shared_ptr<Liveness>;

// Resumes a suspended frame if it is still alive; a frame stopped while it ran is destroyed once it suspends, and
// one whose owner has gone is cancelled instead.
struct Resumer
{
    LivenessPtr liveness;

    void Resume() const;
};

} // namespace engine::detail
