#pragma once

#include "engine/platform/RuntimePlatform.h"

#include <string>
#include <string_view>

namespace engine
{
class Resources;
}

namespace zentu
{

// Where asset bundles come from: the development server's address, the game's streaming assets, and the folder of
// the running platform that both keep their bundles in.
class AssetBundlePaths final
{
public:
    static constexpr std::string_view ServerUrlResource = "AssetBundleServerURL";
    // The folder under the content root that ships with the game as it is (its bundles and their manifest).
    static constexpr std::string_view StreamingAssetsFolder = "StreamingAssets";

    // The text resource "AssetBundleServerURL" without surrounding blanks; the empty text, with an error logged,
    // when it is missing or empty.
    [[nodiscard]] static std::string GetDevelopmentAssetBundleServer(engine::Resources& resources);
    // The streaming assets as an address ending in "/": "file://" + the absolute folder + "/".
    [[nodiscard]] static std::string GetStreamingAssetsPath(const engine::Resources& resources);
    // The folder of the running platform; empty where bundles are kept without one.
    [[nodiscard]] static std::string GetPlatformName();
    // "Android", "iOS", "Windows", "OSX", or empty for any other platform.
    [[nodiscard]] static std::string GetPlatformForAssetBundles(engine::RuntimePlatform platform);
};

} // namespace zentu
