#pragma once

#include "engine/platform/CallRecorder.h"
#include "engine/platform/IAudioDevice.h"
#include "engine/platform/IRenderDevice.h"

namespace engine
{

/// The headless backend's render device: no context, a drawable the size of the backend's screen, and the recorder
/// where a headless render system writes what it would have drawn. Counts the frames begun and presented.
class HeadlessRenderDevice final : public IRenderDevice
{
public:
    [[nodiscard]] bool HasContext() const override { return false; }
    [[nodiscard]] glm::ivec2 DrawableSize() const override { return m_Size; }
    [[nodiscard]] GraphicsInfo Graphics() const override { return {}; }
    [[nodiscard]] std::int64_t PresentedFrames() const override { return m_Presented; }
    void SetClearColor(const Color& color) override { m_ClearColor = color; }
    void BeginDrawing() override { ++m_Begun; }
    [[nodiscard]] std::optional<Color32> ReadPresentedPixel(int, int) override { return std::nullopt; }

    [[nodiscard]] const Color& ClearColor() const { return m_ClearColor; }
    [[nodiscard]] std::int64_t BegunFrames() const { return m_Begun; }
    [[nodiscard]] CallRecorder& Recorder() { return m_Recorder; }

    // For the headless backend.
    void SetSize(glm::ivec2 size) { m_Size = size; }
    void NotePresented() { ++m_Presented; }

private:
    glm::ivec2 m_Size{1280, 720};
    Color m_ClearColor = Color::Black();
    std::int64_t m_Begun = 0;
    std::int64_t m_Presented = 0;
    CallRecorder m_Recorder;
};

/// The headless backend's audio device: no output, and the recorder where a headless audio system writes what it
/// would have played.
class HeadlessAudioDevice final : public IAudioDevice
{
public:
    [[nodiscard]] bool IsOpen() const override { return false; }
    [[nodiscard]] int SampleRate() const override { return 0; }
    [[nodiscard]] int OutputChannels() const override { return 0; }
    [[nodiscard]] int MixingChannels() const override { return 0; }

    [[nodiscard]] CallRecorder& Recorder() { return m_Recorder; }

private:
    CallRecorder m_Recorder;
};

} // namespace engine
