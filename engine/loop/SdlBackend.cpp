#include "engine/loop/SdlBackend.h"

#include "engine/base/Log.h"
#include "engine/platform/ScreenSleep.h"
#include "engine/platform/SystemDeviceInfo.h"
#include "engine/time/Time.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <utility>

namespace engine
{

struct SdlBackend::Native
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

SdlBackend::SdlBackend(const WindowSettings& settings)
    : m_Native(std::make_unique<Native>())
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

    m_Native->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        settings.width, settings.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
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
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    ENGINE_LOG("Window ", settings.width, "x", settings.height, " open, OpenGL ",
               reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    m_LastFrameEnd = m_Clock.SteadySeconds();
}

SdlBackend::~SdlBackend()
{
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

bool SdlBackend::DisplayAvailable()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

void SdlBackend::AttachPlatform(SystemDeviceInfo* device, const ScreenSleep* screenSleep)
{
    m_Device = device;
    m_ScreenSleep = screenSleep;
    if (m_Device == nullptr || !IsOpen())
        return;
    ReportDisplay();
    GraphicsInfo graphics;
    if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
        graphics.gpuName = renderer;
    if (const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION)))
        graphics.glVersion = version;
    m_Device->SetGraphics(std::move(graphics));
}

void SdlBackend::ReportDisplay()
{
    if (m_Device == nullptr || !IsOpen())
        return;
    DisplayInfo display;
    const int index = SDL_GetWindowDisplayIndex(m_Native->window);
    SDL_DisplayMode mode{};
    if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0)
    {
        display.width = mode.w;
        display.height = mode.h;
        if (mode.refresh_rate > 0)
            display.refreshRateHz = mode.refresh_rate;
    }
    float diagonalDpi = 0.0f;
    if (index >= 0 && SDL_GetDisplayDPI(index, &diagonalDpi, nullptr, nullptr) == 0)
        display.dpi = diagonalDpi; // 0 or less stays "unknown" for the device facts' fallback
    SDL_GetWindowSize(m_Native->window, &display.windowWidth, &display.windowHeight);
    m_Device->SetDisplay(display);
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
                ReportDisplay();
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
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(m_Native->window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.06f, 0.07f, 0.10f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(m_Native->window);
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
