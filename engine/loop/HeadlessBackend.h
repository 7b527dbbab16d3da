#pragma once

#include "engine/input/InputScript.h"
#include "engine/loop/HeadlessDevices.h"
#include "engine/loop/IBackend.h"
#include "engine/platform/ScreenFacts.h"
#include "engine/time/Clock.h"

#include <cstdint>

namespace engine
{

/// A backend without display: its clock moves by a fixed real delta per frame (1/60 s unless told otherwise),
/// so a run is repeatable; tests choose the delta frame by frame. Made with RealTime, it follows the system clock
/// instead and paces frames with a timer at the target frame rate. Its input comes from a script (or a source the
/// test gives it), its screen is what it is told, and its devices draw and play nothing but record what they are asked.
class HeadlessBackend final : public IBackend
{
public:
    static constexpr double DefaultFrameDelta = 1.0 / 60.0;
    static constexpr double RealTime = -1.0;

    explicit HeadlessBackend(double frameDeltaSeconds = DefaultFrameDelta);

    [[nodiscard]] IClock& Clock() override;
    [[nodiscard]] ManualClock& GetManualClock() { return m_Clock; }
    [[nodiscard]] bool HasWindow() const override { return false; }
    [[nodiscard]] IInputSource& InputSource() override { return m_InputRelay; }
    [[nodiscard]] ScreenFacts Screen() const override { return m_Screen; }
    [[nodiscard]] IRenderDevice& RenderDevice() override { return m_RenderDevice; }
    [[nodiscard]] IAudioDevice& AudioDevice() override { return m_AudioDevice; }
    [[nodiscard]] HeadlessRenderDevice& GetRenderDevice() { return m_RenderDevice; }
    [[nodiscard]] HeadlessAudioDevice& GetAudioDevice() { return m_AudioDevice; }

    // Real seconds the clock moves at the start of each frame; negative values count as 0.
    void SetFrameDelta(double seconds) { m_FrameDelta = seconds; }
    [[nodiscard]] double FrameDelta() const { return m_FrameDelta; }
    // The next poll reports a quit request.
    void RequestQuit() { m_QuitRequested = true; }
    // The next poll reports the application going to the background (true) or coming back (false).
    void RequestPause(bool paused) { (paused ? m_PauseRequested : m_ResumeRequested) = true; }
    // Plays the script from the next frame on: its frame 0 is the next frame's input. Without one, or once it has
    // played, frames have no input.
    void PlayInput(InputScript script) { m_ScriptedInput = ScriptedInput(std::move(script)); }
    [[nodiscard]] const ScriptedInput& GetScriptedInput() const { return m_ScriptedInput; }
    // A source of the caller's own in place of the script (not owned; it must outlive its use); null: the script.
    void SetInputSource(IInputSource* source) { m_InputSource = source; }
    // The screen from now on; the next poll reports the change.
    void SetScreen(const ScreenFacts& screen);

    void BeginFrame() override;
    void PollEvents(BackendEvents& events) override;
    void Present() override;
    void EndFrame(const Time& time) override;

private:
    ManualClock m_Clock;
    SystemClock m_SystemClock;
    bool m_Realtime;
    double m_FrameDelta;
    double m_LastFrameEnd = 0.0;
    bool m_QuitRequested = false;
    bool m_PauseRequested = false;
    bool m_ResumeRequested = false;
    bool m_ScreenChanged = false;
    // What the input system reads, once for good: the caller's source while one is given, else the script.
    class InputRelay final : public IInputSource
    {
    public:
        explicit InputRelay(HeadlessBackend& backend)
            : m_Backend(&backend)
        {
        }
        void ReadFrame(InputState& frame) override;

    private:
        HeadlessBackend* m_Backend;
    };

    ScriptedInput m_ScriptedInput;
    IInputSource* m_InputSource = nullptr;
    InputRelay m_InputRelay{*this};
    ScreenFacts m_Screen;
    HeadlessRenderDevice m_RenderDevice;
    HeadlessAudioDevice m_AudioDevice;
};

} // namespace engine
