/*
 * Builds the addresses and the folder name that bundles are kept under, from a text resource, the
 * content root and the running platform. The functions share no state and can be called in any
 * order.
 */
#include "core/bundles/AssetBundlePaths.h"

#include "engine/base/Log.h"
#include "engine/content/Resources.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace zentu
{

std::string AssetBundlePaths::GetDevelopmentAssetBundleServer(engine::Resources& resources)
{
    std::optional<std::string> text;
    if (resources.Exists(ServerUrlResource))
        text = resources.LoadText(ServerUrlResource);
    if (text)
    {
        constexpr std::string_view Blanks = " \t\r\n\v\f";
        const std::size_t start = text->find_first_not_of(Blanks);
        // For " abc\n" start is 1 and the last non-blank is at 3, so the length is 3 - 1 + 1 = 3.
        // A text of blanks alone has no start and falls through to the error.
        if (start != std::string::npos)
            return text->substr(start, text->find_last_not_of(Blanks) - start + 1);
    }
    ENGINE_LOG_ERROR("Development Server URL could not be found.");
    return {};
}

std::string AssetBundlePaths::GetStreamingAssetsPath(const engine::Resources& resources)
{
    std::error_code error;
    // The error_code overload reports a failure instead of throwing; the folder is then used as
    // the content root gives it, which may be relative.
    std::filesystem::path folder = std::filesystem::absolute(resources.Root() / StreamingAssetsFolder, error);
    if (error)
        folder = resources.Root() / StreamingAssetsFolder;
    return "file://" + folder.lexically_normal().generic_string() + "/";
}

std::string AssetBundlePaths::GetPlatformName()
{
    return GetPlatformForAssetBundles(engine::CurrentRuntimePlatform());
}

std::string AssetBundlePaths::GetPlatformForAssetBundles(engine::RuntimePlatform platform)
{
    switch (platform)
    {
    case engine::RuntimePlatform::Android:
        return "Android";
    case engine::RuntimePlatform::IPhonePlayer:
        return "iOS";
    case engine::RuntimePlatform::WindowsPlayer:
        return "Windows";
    case engine::RuntimePlatform::OSXPlayer:
        return "OSX";
    // Leaves the switch for the empty name, as a value outside the enumerators would.
    case engine::RuntimePlatform::LinuxPlayer:
        break;
    }
    return {};
}

} // namespace zentu
