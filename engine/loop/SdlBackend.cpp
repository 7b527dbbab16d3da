#include "engine/loop/SdlBackend.h"

#include "engine/audio/MixerDevice.h"
#include "engine/base/Log.h"
#include "engine/platform/IAudioDevice.h"
#include "engine/platform/IRenderDevice.h"
#include "engine/platform/ScreenFacts.h"
#include "engine/platform/ScreenSleep.h"
#include "engine/time/Time.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace engine
{

namespace
{

// The sound output the audio system mixes into: CD rate, 16-bit stereo, about 23 ms of buffer.
constexpr int OutputRate = 44100;
constexpr int OutputChannelCount = 2;
constexpr int OutputBufferFrames = 1024;
constexpr int MixingChannelCount = 32;
// The drawable's colour where nothing is drawn.
constexpr Color DefaultClearColor{0.06f, 0.07f, 0.10f, 1.0f};

// The engine's button of SDL's; none for the others (side buttons).
std::optional<MouseButton> ButtonOf(int button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
        return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::Middle;
    default:
        return std::nullopt;
    }
}

// SDL's key codes are the typed character for the keys that type one (Escape is 27, letters are lower case), as
// the engine's are; keys beyond those (arrows, function keys) have no code of ours (code 0, which input ignores;
// spelt as a number because X11's headers take the name None for a macro).
KeyCode KeyOf(SDL_Keycode key)
{
    return static_cast<KeyCode>(key > 0 && key < KeyCodeCount ? key : 0);
}

ScreenRotation RotationOf(SDL_DisplayOrientation orientation, int width, int height)
{
    switch (orientation)
    {
    case SDL_ORIENTATION_LANDSCAPE:
        return ScreenRotation::Landscape;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
        return ScreenRotation::LandscapeFlipped;
    case SDL_ORIENTATION_PORTRAIT:
        return ScreenRotation::Portrait;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED:
        return ScreenRotation::PortraitFlipped;
    default:
        // A desktop display does not say: its shape does.
        return width >= height ? ScreenRotation::Landscape : ScreenRotation::Portrait;
    }
}

} // namespace

struct SdlBackend::Native
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

class SdlBackend::RenderDeviceImpl final : public IRenderDevice
{
public:
    explicit RenderDeviceImpl(const Native& native)
        : m_Native(&native)
    {
    }

    [[nodiscard]] bool HasContext() const override { return m_Native->context != nullptr; }
    [[nodiscard]] glm::ivec2 DrawableSize() const override
    {
        glm::ivec2 size{0, 0};
        if (m_Native->window != nullptr)
            SDL_GL_GetDrawableSize(m_Native->window, &size.x, &size.y);
        return size;
    }
    [[nodiscard]] GraphicsInfo Graphics() const override
    {
        GraphicsInfo graphics;
        if (!HasContext())
            return graphics;
        if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
            graphics.gpuName = renderer;
        if (const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION)))
            graphics.glVersion = version;
        return graphics;
    }
    [[nodiscard]] std::int64_t PresentedFrames() const override { return m_Presented; }
    void SetClearColor(const Color& color) override { m_ClearColor = color; }
    void BeginDrawing() override
    {
        if (!HasContext())
            return;
        const glm::ivec2 size = DrawableSize();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, size.x, size.y);
        glClearColor(m_ClearColor.r, m_ClearColor.g, m_ClearColor.b, m_ClearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    [[nodiscard]] std::optional<Color32> ReadPresentedPixel(int x, int y) override
    {
        const glm::ivec2 size = DrawableSize();
        if (!HasContext() || x < 0 || y < 0 || x >= size.x || y >= size.y)
            return std::nullopt;
        if (const auto shown = ReadFromX11(x, y, size))
            return shown;
        // Elsewhere the front buffer holds what the screen shows after the swap.
        GLint previous = GL_BACK;
        glGetIntegerv(GL_READ_BUFFER, &previous);
        glReadBuffer(GL_FRONT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::uint8_t rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glReadBuffer(static_cast<GLenum>(previous));
        if (glGetError() != GL_NO_ERROR)
            return std::nullopt;
        return Color32{rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    void NotePresented() { ++m_Presented; }

private:
    // On X11 the window's own pixels, as the server shows them (a software GL there cannot read its front buffer).
    [[nodiscard]] std::optional<Color32> ReadFromX11(int x, int y, glm::ivec2 drawable) const
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(m_Native->window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
            return std::nullopt;
        glFinish();
        int windowWidth = 1;
        int windowHeight = 1;
        SDL_GetWindowSize(m_Native->window, &windowWidth, &windowHeight);
        // Drawable pixels from the bottom-left to window pixels from the top-left.
        const int windowX = x * windowWidth / drawable.x;
        const int windowY = (drawable.y - 1 - y) * windowHeight / drawable.y;
        XImage* image =
            XGetImage(info.info.x11.display, info.info.x11.window, windowX, windowY, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return std::nullopt;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        const auto channel = [pixel](unsigned long mask) -> std::uint8_t {
            if (mask == 0)
                return 0;
            unsigned long value = pixel & mask;
            while ((mask & 1) == 0)
            {
                mask >>= 1;
                value >>= 1;
            }
            return static_cast<std::uint8_t>(value * 255 / mask);
        };
        const Color32 color{channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask), 255};
        XDestroyImage(image);
        return color;
    }

    const Native* m_Native;
    Color m_ClearColor = DefaultClearColor;
    std::int64_t m_Presented = 0;
};

SdlBackend::SdlBackend(const WindowSettings& settings)
    : m_Native(std::make_unique<Native>())
    , m_RenderDevice(std::make_unique<RenderDeviceImpl>(*m_Native))
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        ENGINE_LOG_ERROR("The window cannot open: SDL could not start its video system: ", SDL_GetError());
        return;
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    m_Native->window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                         settings.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (m_Native->window == nullptr)
    {
        ENGINE_LOG_ERROR("The window cannot open: ", SDL_GetError());
        return;
    }
    m_Native->context = SDL_GL_CreateContext(m_Native->window);
    if (m_Native->context == nullptr)
    {
        ENGINE_LOG_ERROR("The window has no OpenGL 3.3 context: ", SDL_GetError());
        SDL_DestroyWindow(m_Native->window);
        m_Native->window = nullptr;
        return;
    }
    // The frame rate's timer paces the frames (EndFrame); a swap that also waited for the display would add its
    // wait to the timer's.
    SDL_GL_SetSwapInterval(0);
    ENGINE_LOG("Window ", settings.width, "x", settings.height, " open, OpenGL ",
               reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    m_AudioDevice = std::make_unique<MixerDevice>(
        MixerSettings{OutputRate, OutputChannelCount, OutputBufferFrames, MixingChannelCount});
    m_LastFrameEnd = m_Clock.SteadySeconds();
}

SdlBackend::~SdlBackend()
{
    m_AudioDevice.reset(); // the mixer closes before SDL does
    if (m_Native->context != nullptr)
        SDL_GL_DeleteContext(m_Native->context);
    if (m_Native->window != nullptr)
        SDL_DestroyWindow(m_Native->window);
    SDL_Quit();
}

bool SdlBackend::IsOpen() const
{
    return m_Native->context != nullptr;
}

IRenderDevice& SdlBackend::RenderDevice()
{
    return *m_RenderDevice;
}

IAudioDevice& SdlBackend::AudioDevice()
{
    return m_AudioDevice ? static_cast<IAudioDevice&>(*m_AudioDevice) : m_NoAudio;
}

void SdlBackend::SetWindowSize(int width, int height)
{
    if (m_Native->window != nullptr)
        SDL_SetWindowSize(m_Native->window, std::max(width, 1), std::max(height, 1));
}

bool SdlBackend::DisplayAvailable()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

ScreenFacts SdlBackend::Screen() const
{
    ScreenFacts screen;
    if (!IsOpen())
        return screen;
    DisplayInfo& display = screen.display;
    const int index = SDL_GetWindowDisplayIndex(m_Native->window);
    SDL_DisplayMode mode{};
    if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0)
        display.refreshRateHz = mode.refresh_rate;
    // On the desktop the game's screen is its window: the drawable's pixels, which the pointer's positions and the
    // renderer's viewport are in (more than the window's size on a high-DPI display).
    const glm::ivec2 drawable = m_RenderDevice->DrawableSize();
    display.width = drawable.x;
    display.height = drawable.y;
    float diagonalDpi = 0.0f;
    if (index >= 0 && SDL_GetDisplayDPI(index, &diagonalDpi, nullptr, nullptr) == 0)
        display.dpi = diagonalDpi; // 0 or less stays "unknown" for the device facts' fallback
    SDL_GetWindowSize(m_Native->window, &display.windowWidth, &display.windowHeight);
    screen.rotation = RotationOf(index >= 0 ? SDL_GetDisplayOrientation(index) : SDL_ORIENTATION_UNKNOWN, mode.w,
                                 mode.h);
    // A desktop window has no cut-outs; SDL2 reports none for any display.
    return screen;
}

void SdlBackend::BeginFrame()
{
    const bool block = m_ScreenSleep != nullptr && m_ScreenSleep->Mode() == ScreenSleepMode::Never;
    if (block == m_ScreenSaverBlocked)
        return;
    if (block)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
    m_ScreenSaverBlocked = block;
}

Vector2 SdlBackend::ToPixels(float windowX, float windowY) const
{
    int windowWidth = 1;
    int windowHeight = 1;
    SDL_GetWindowSize(m_Native->window, &windowWidth, &windowHeight);
    const glm::ivec2 drawable = m_RenderDevice->DrawableSize();
    const float scaleX = static_cast<float>(drawable.x) / static_cast<float>(std::max(windowWidth, 1));
    const float scaleY = static_cast<float>(drawable.y) / static_cast<float>(std::max(windowHeight, 1));
    return {windowX * scaleX, (static_cast<float>(windowHeight) - windowY) * scaleY};
}

Vector2 SdlBackend::FingerPixels(float normalizedX, float normalizedY) const
{
    int windowWidth = 1;
    int windowHeight = 1;
    SDL_GetWindowSize(m_Native->window, &windowWidth, &windowHeight);
    return ToPixels(normalizedX * static_cast<float>(windowWidth), normalizedY * static_cast<float>(windowHeight));
}

void SdlBackend::PollEvents(BackendEvents& events)
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
    {
        switch (event.type)
        {
        case SDL_QUIT:
            events.quitRequested = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // A pause after a resume in the same poll leaves the application paused: the resume is dropped.
            events.paused = true;
            events.resumed = false;
            m_Devices.FocusLost();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            events.resumed = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN)
            {
                events.paused = true;
                events.resumed = false;
            }
            else if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN)
                events.resumed = true;
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                     event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                events.screenChanged = true;
            // The presses and keys under way will not be told their end: they are called off.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                m_Devices.FocusLost();
            break;
        case SDL_DISPLAYEVENT:
            events.screenChanged = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID)
                break; // the touch itself is reported as a finger
            if (const std::optional<MouseButton> button = ButtonOf(event.button.button))
                m_Devices.MouseButtonChanged(
                    *button, event.type == SDL_MOUSEBUTTONDOWN,
                    ToPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
                    (SDL_GetModState() & KMOD_CTRL) != 0);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID)
                break;
            m_Devices.MouseMoved(ToPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which == SDL_TOUCH_MOUSEID)
                break;
            {
                // Flipped wheels report the other way round; +y is always away from the user.
                const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                m_Devices.WheelScrolled(Vector2(static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)) *
                                        flip);
            }
            break;
        case SDL_FINGERDOWN:
            m_Devices.FingerDown(event.tfinger.fingerId, FingerPixels(event.tfinger.x, event.tfinger.y),
                                 event.tfinger.pressure);
            break;
        case SDL_FINGERMOTION:
            m_Devices.FingerMoved(event.tfinger.fingerId, FingerPixels(event.tfinger.x, event.tfinger.y),
                                  event.tfinger.pressure);
            break;
        case SDL_FINGERUP:
            m_Devices.FingerUp(event.tfinger.fingerId, FingerPixels(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key's repeats are no new presses.
            if (event.key.repeat == 0)
                m_Devices.KeyChanged(KeyOf(event.key.keysym.sym), event.type == SDL_KEYDOWN);
            break;
        default:
            break;
        }
    }
}

void SdlBackend::Present()
{
    if (!IsOpen())
        return;
    // What the render step drew since the device began the frame goes to the screen as it is: nothing clears here.
    SDL_GL_SwapWindow(m_Native->window);
    m_RenderDevice->NotePresented();
}

void SdlBackend::EndFrame(const Time& time)
{
    const int target = time.TargetFrameRate();
    if (target > 0)
    {
        const double frameSeconds = 1.0 / target;
        const double elapsed = m_Clock.SteadySeconds() - m_LastFrameEnd;
        if (elapsed < frameSeconds)
            SDL_Delay(static_cast<Uint32>((frameSeconds - elapsed) * 1000.0));
    }
    m_LastFrameEnd = m_Clock.SteadySeconds();
}

} // namespace engine
