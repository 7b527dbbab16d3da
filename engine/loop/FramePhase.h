#pragma once

namespace engine
{

// The frame, in the order MainLoop::RunFrame runs it. [Step] is a system step (World::RunSystems, see
// engine/object/WorldSystem.h), run for the systems that take part in it; Phase is a hook point (MainLoop::AddHook)
// for the engine services that are not systems (the network pump, the container's tickables).
//
//   1  events       the backend's begin-frame and its events: quit, pause and resume (to ApplicationEvents,
//                   then OnApplicationPaused of the components)
//   2  [Input]      the input system reads the frame's input from the backend's source, before the time advance
//   3  time         unscaled delta (clamped to the maximum), scaled delta, clocks, frame count
//                   AfterTimeAdvance: the network pump
//   4  start flush  OnStart of every component enabled since the last flush
//   5  fixed steps  [BeforeFixedSteps] (the physics puts back the physics poses of the bodies it shows blended);
//                   while the accumulated scaled time holds a whole fixed delta (none at time scale 0), per step:
//                     a  OnFixedUpdate callbacks, then FixedStep (the fixed tickables)
//                     b  the waits for the next fixed step, then the main-thread queue drain
//                     c  [Physics] one physics step of the fixed delta
//                     d  [Contacts] the trigger and collision callbacks of that step (SendTriggerEntered and
//                        the others of engine/object/ComponentEvents.h)
//                   then [AfterFixedSteps] (bodies that blend are shown between their last two step poses by the
//                   fraction of a step left over, Time::FixedStepFraction, until the next frame's fixed steps)
//   6  interface    start flush, [Interface] pointer events and click handlers, then Interface
//   7  update       BeforeUpdate (the container's tickables), then OnUpdate callbacks
//   8  waits        frame, time and condition waits that are due, the per-pass polls, then the main-thread queue
//                   drain; AfterUpdate
//   9  [Tweens] every tween and sequence moves on by the frame's delta of its clock, scaled or unscaled, and its
//                   callbacks run (engine/tween/Tweens.h); then Tweens
//  10  [Navigation], [Animation]
//  11  late update  OnLateUpdate callbacks, then AfterLateUpdate (the late tickables)
//  12  drawing      [Layout]; the render device begins the frame (clears the drawable); [Render], then Render;
//                   [Audio]; the backend presents what was drawn
//  13  end          EndOfFrame, end-of-frame waits, deferred destruction, scene loads and unloads advance, then the
//                   backend's pacing (one: the target frame rate's timer)
//
// A main-thread queue drain runs the work and resumes posted before it, then the resumes those post, until none is
// left: a chain of awaits that waits on no time completes in the frame it starts, however deep.
enum class FramePhase
{
    AfterTimeAdvance,
    FixedStep,
    Interface,
    BeforeUpdate,
    AfterUpdate,
    Tweens,
    AfterLateUpdate,
    Render,
    EndOfFrame,
};

inline constexpr int FramePhaseCount = 9;

} // namespace engine
