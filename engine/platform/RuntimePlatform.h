#pragma once

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine
{

// The kind of device the game runs on, as the build knows it; content that differs per device (asset bundles) is
// kept in a folder named after it.
enum class RuntimePlatform
{
    Android,
    IPhonePlayer,
    WindowsPlayer,
    OSXPlayer,
    LinuxPlayer,
};

[[nodiscard]] constexpr RuntimePlatform CurrentRuntimePlatform()
{
#if defined(__ANDROID__)
    return RuntimePlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return RuntimePlatform::IPhonePlayer;
#elif defined(__APPLE__)
    return RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
    return RuntimePlatform::WindowsPlayer;
#else
    return RuntimePlatform::LinuxPlayer;
#endif
}

} // namespace engine
