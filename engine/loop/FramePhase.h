#pragma once

namespace engine
{

// Points in the frame where engine services hook in, in the order the main loop reaches them:
//   backend events, time advance
//   AfterTimeAdvance   network pump
//   start flush, then per fixed step:  FixedUpdate callbacks, FixedStep (fixed tickables, physics), next-step waits
//   start flush, Interface (pointer events, click handlers)
//   BeforeUpdate (container tickables), Update callbacks
//   due waits of routines and tasks, then the main-thread queue; AfterUpdate, Tweens
//   LateUpdate callbacks, AfterLateUpdate (late tickables)
//   Render, present
//   EndOfFrame, end-of-frame waits, deferred destruction, scene operations, frame limiter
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
