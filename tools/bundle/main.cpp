// zentu-bundle: packs folders of a content tree into one asset bundle and enters it in a bundle manifest.

#include "tools/bundle/BundlePacker.h"

#include "engine/base/Log.h"
#include "engine/base/LogSinks.h"
#include "engine/platform/DataFolder.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace
{

constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitBadCommandLine = 2;

constexpr std::string_view Usage =
    "Usage: zentu-bundle --content DIR --folder PATH [--folder PATH ...] --name NAME --out DIR\n"
    "                    [--manifest FILE] [--depends NAME[,NAME...]]\n"
    "\n"
    "Packs every content file under the folders (paths under the --content folder, as \"Game/Aliens\") into the\n"
    "bundle file NAME in the --out folder, its files named by their paths under the content folder as the game\n"
    "names its content, and enters it in the manifest (default: manifest.json in --out) with its size, SHA-256 and\n"
    "the bundles it depends on, which the manifest must list already. The game reads the manifest from its\n"
    "streaming assets (content/StreamingAssets/AssetBundles/manifest.json) and the bundles from the asset-bundle\n"
    "server (zentu-server --bundles <the --out folder>).\n";

// Prints the error with the usage text, for a command line that cannot be run; Fail leaves the
// usage out, since there the arguments were understood. The view is copied to a string because %s
// needs a terminating zero, which a string_view does not promise.
int Refuse(const std::string& error)
{
    std::fprintf(stderr, "zentu-bundle: %s\n\n%s", error.c_str(), std::string(Usage).c_str());
    return ExitBadCommandLine;
}

int Fail(const std::string& error)
{
    std::fprintf(stderr, "zentu-bundle: %s\n", error.c_str());
    return ExitFailed;
}

// Through a temporary file, flushed and renamed over the target: a reader never meets half a bundle or half a
// manifest. Readable by all, as the content it joins; why a write failed goes to the log, which is the console.
[[nodiscard]] bool WriteWhole(const std::filesystem::path& file, std::string_view content)
{
    using std::filesystem::perms;
    // A bare name such as manifest.json has an empty parent, so the current folder stands in for
    // it.
    const engine::DataFolder folder(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."));
    return folder.WriteAtomically(file.filename().string(), content,
                                  perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
}

// Cuts at each comma and drops empty names: "A,,B," gives A, skips the empty piece, gives B, and
// the empty rest ends the loop. Spaces are kept as part of a name.
std::vector<std::string> SplitList(std::string_view text)
{
    std::vector<std::string> names;
    while (!text.empty())
    {
        const std::size_t comma = text.find(',');
        if (const std::string_view name = text.substr(0, comma); !name.empty())
            names.emplace_back(name);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return names;
}

} // namespace

// Reads the arguments, then the manifest, packs in memory, and only then writes: the bundle first,
// the manifest after it. A failure before the writing thus leaves both files as they were.
int main(int argc, char** argv)
{
    engine::Log::AddSink(std::make_shared<engine::ConsoleLogSink>(engine::LogLevel::Warning));
    zentu::tools::PackRequest request;
    std::filesystem::path out;
    std::filesystem::path manifestFile;
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string_view flag = arguments[i];
        // Tested before a value is asked for, so it works as the last argument. Right after an
        // option such as --name, the same word is taken as that option's value.
        if (flag == "--help" || flag == "-h")
        {
            std::fputs(std::string(Usage).c_str(), stdout);
            return ExitDone;
        }
        if (i + 1 >= arguments.size() || arguments[i + 1].empty())
            return Refuse(flag.starts_with("--") ? std::string(flag) + " needs a value"
                                                 : "unknown argument '" + std::string(flag) + "'");
        // Steps over the value, so the loop's next turn starts at the next option. Each --folder
        // adds to its list, while repeating another option replaces what it held, the --depends
        // list included.
        const std::string value(arguments[++i]);
        if (flag == "--content")
            request.contentRoot = value;
        else if (flag == "--folder")
            request.folders.push_back(value);
        else if (flag == "--name")
            request.name = value;
        else if (flag == "--out")
            out = value;
        else if (flag == "--manifest")
            manifestFile = value;
        else if (flag == "--depends")
            request.dependencies = SplitList(value);
        else
            return Refuse("unknown option '" + std::string(flag) + "'");
    }
    if (request.contentRoot.empty() || request.folders.empty() || request.name.empty() || out.empty())
        return Refuse("--content, --folder, --name and --out are needed");
    // The default is built from out, so this has to follow the check that out was given.
    if (manifestFile.empty())
        manifestFile = out / "manifest.json";

    std::string error;
    std::optional<engine::BundleManifest> manifest = zentu::tools::ReadManifestFile(manifestFile, error);
    if (!manifest)
        return Fail(error);
    std::optional<zentu::tools::PackedBundle> packed = zentu::tools::PackBundle(request, *manifest, error);
    if (!packed)
        return Fail(error);
    std::error_code folderError;
    // create_directories returns false for a folder that already exists, so the error code
    // decides, not the result.
    std::filesystem::create_directories(out, folderError);
    if (folderError)
        return Fail("'" + out.string() + "' cannot be made: " + folderError.message());
    const std::filesystem::path bundleFile = out / request.name;
    // The bundle goes before the manifest, so when this write fails the manifest on disk is left
    // unchanged. The view carries its length, so zero bytes in the archive do not cut it short.
    if (!WriteWhole(bundleFile,
                    std::string_view(reinterpret_cast<const char*>(packed->bytes.data()), packed->bytes.size())))
        return Fail("'" + bundleFile.string() + "' could not be written");
    const engine::BundleManifest::Entry entry = packed->entry;
    manifest->Set(packed->entry);
    // A manifest given as a bare name has no parent folder to make.
    if (!manifestFile.parent_path().empty())
        std::filesystem::create_directories(manifestFile.parent_path(), folderError);
    if (!WriteWhole(manifestFile, manifest->ToText()))
        return Fail("'" + manifestFile.string() + "' could not be written; the bundle is written, but not entered");
    // The cast gives %llu the exact type it needs, whatever integer type the size has.
    std::printf("packed %zu files into %s (%llu bytes, sha256 %s); manifest %s\n", packed->fileCount,
                bundleFile.string().c_str(), static_cast<unsigned long long>(entry.size), entry.sha256.c_str(),
                manifestFile.string().c_str());
    return ExitDone;
}
