/*
 * Answers bundle requests with files from one folder, or with a refusal record. Serve goes from
 * cheap checks to costly ones: the method, the shape of the path, whether a folder is set, and
 * only then the file system. The path is guarded twice, by the characters allowed in it and by
 * comparing the resolved target with the folder, which the constructor resolved once.
 */
#include "server/BundleFiles.h"

#include "server/RequestRouter.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace zentu::server
{

namespace fs = std::filesystem;

namespace
{

constexpr std::size_t MaxSegments = 2;
constexpr std::size_t MaxSegmentLength = 64;

// The dot is left out, so neither ".." nor a file extension can be asked for.
[[nodiscard]] bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The names after the prefix; empty when the path is not one or two good names.
[[nodiscard]] std::vector<std::string_view> Segments(std::string_view path)
{
    std::vector<std::string_view> segments;
    // Expects a path that starts with Prefix, which is cut off by length alone.
    // "/bundles/android/menu" gives "android" and "menu"; "/bundles/", a trailing slash or a third
    // name gives nothing. The views point into the path's text and must not outlive it.
    std::string_view rest = path.substr(BundleFiles::Prefix.size());
    while (true)
    {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (segment.empty() || segment.size() > MaxSegmentLength ||
            !std::all_of(segment.begin(), segment.end(), IsNameCharacter) || segments.size() == MaxSegments)
            return {};
        segments.push_back(segment);
        if (slash == std::string_view::npos)
            return segments;
        rest.remove_prefix(slash + 1);
    }
}

[[nodiscard]] bool IsUnder(const fs::path& file, const fs::path& folder)
{
    // Compares whole path components, so /data/bundles2/x is not under /data/bundles, and the
    // folder itself does not count as under it.
    const auto [folderEnd, fileRest] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return folderEnd == folder.end() && fileRest != file.end();
}

[[nodiscard]] HttpResponse Refusal(int status, const std::string& message, const std::string& path)
{
    return HttpResponse::JsonInOrder(status, RequestRouter::RefusalRecord("unknown_action", status, message, path));
}

} // namespace

BundleFiles::BundleFiles(std::string folder)
{
    if (folder.empty())
        return;
    std::error_code error;
    m_Folder = fs::canonical(folder, error);
    // A folder that cannot be resolved counts as none.
    if (error)
        m_Folder.clear();
}

bool BundleFiles::IsBundlePath(std::string_view path)
{
    return path.substr(0, Prefix.size()) == Prefix;
}

HttpResponse BundleFiles::Serve(const HttpRequest& request) const
{
    if (request.method != "GET" && request.method != "HEAD")
    {
        HttpResponse refusal =
            Refusal(405, "Bundles are fetched with GET; this server does not answer " + request.method + " here.",
                    request.path);
        refusal.headers.emplace_back("Allow", "GET, HEAD");
        return refusal;
    }
    const std::vector<std::string_view> segments = Segments(request.path);
    if (segments.empty())
        return Refusal(404, "A bundle path is /bundles/[<platform>/]<name>, names of A-Z, a-z, 0-9, '_' and '-'.",
                       request.path);
    if (m_Folder.empty())
        return Refusal(404, "This server serves no bundles: it was started without --bundles.", request.path);

    fs::path file = m_Folder;
    for (const std::string_view segment : segments)
        file /= std::string(segment);
    std::error_code error;
    // Resolving links first lets IsUnder judge where the file really is; a missing file sets
    // error.
    const fs::path target = fs::canonical(file, error);
    if (error || !IsUnder(target, m_Folder) || !fs::is_regular_file(target, error))
        return Refusal(404, "There is no bundle at this path.", request.path);
    // The size is checked before the file is read into memory; 268435456 bytes still pass, one
    // more is refused.
    const std::uintmax_t size = fs::file_size(target, error);
    if (error || size > MaxFileBytes)
        return Refusal(404, "There is no bundle at this path.", request.path);

    std::ifstream stream(target, std::ios::binary);
    HttpResponse response;
    response.contentType = "application/octet-stream";
    response.body.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    if (stream.bad())
        return Refusal(500, "The bundle could not be read.", request.path);
    return response;
}

} // namespace zentu::server
