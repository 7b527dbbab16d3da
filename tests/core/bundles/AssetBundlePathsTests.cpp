/*
 * Checks how bundle locations are derived: the folder for each platform, the development server's
 * address from a text resource, and the file address of the streaming assets. The first two tests
 * walk through tables of cases, with a trace that names the failing row. The last two write a
 * temporary content folder and build the resources on it.
 */
#include "core/bundles/AssetBundlePaths.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include "engine/content/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using zentu::AssetBundlePaths;

TEST(AssetBundlePaths, EachPlatformKeepsItsBundlesInItsOwnFolderAndOthersInNone)
{
    const struct
    {
        engine::RuntimePlatform platform;
        const char* folder;
    } cases[] = {
        {engine::RuntimePlatform::Android, "Android"},       {engine::RuntimePlatform::IPhonePlayer, "iOS"},
        {engine::RuntimePlatform::WindowsPlayer, "Windows"}, {engine::RuntimePlatform::OSXPlayer, "OSX"},
        {engine::RuntimePlatform::LinuxPlayer, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(AssetBundlePaths::GetPlatformForAssetBundles(c.platform), c.folder);
    }
    EXPECT_EQ(AssetBundlePaths::GetPlatformName(), "") << "this build runs on Linux";
}

TEST(AssetBundlePaths, DevelopmentServerIsTheTextResourceWithoutItsBlanksOrNothingWithAnError)
{
    const struct
    {
        const char* name;
        const char* text; // null: no resource at all
        const char* expected;
    } cases[] = {
        {"Trimmed", " \t http://127.0.0.1:8731/bundles/ \r\n", "http://127.0.0.1:8731/bundles/"},
        {"OnlyBlanks", " \n\t ", ""},
        {"Missing", nullptr, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        tests::TempDir content;
        // An unrelated file, so that the Missing row has a content folder which merely lacks the
        // address.
        content.WriteFile("Settings/Placeholder.txt", "");
        if (c.text != nullptr)
            content.WriteFile("AssetBundleServerURL.txt", c.text);
        engine::Resources resources(content.Path());
        // Made anew for each row, so an error from one row cannot satisfy the next.
        tests::CapturedLog log;
        EXPECT_EQ(AssetBundlePaths::GetDevelopmentAssetBundleServer(resources), c.expected);
        // The error must appear exactly when the result is empty: text of nothing but blanks
        // counts like a missing resource.
        EXPECT_EQ(log.ContainsError("Development Server URL could not be found."), std::string(c.expected).empty());
    }
}

TEST(AssetBundlePaths, StreamingAssetsAreAFileAddressOfTheContentsFolderEndingInASlash)
{
    tests::TempDir content;
    content.WriteFile("StreamingAssets/AssetBundles/manifest.json", "{}");
    const engine::Resources resources(content.Path());
    const std::string path = AssetBundlePaths::GetStreamingAssetsPath(resources);
    // The absolute path starts with a slash on Linux, so the address begins with three.
    EXPECT_EQ(path, "file://" + std::filesystem::absolute(content.Path()).lexically_normal().generic_string() +
                        "/StreamingAssets/");
}

} // namespace
