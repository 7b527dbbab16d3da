#pragma once

#include "server/HttpRequest.h"
#include "server/HttpResponse.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zentu::server
{

// The asset bundles the server hands out under /bundles/: the files of one folder (--bundles), as they are, to GET
// and HEAD. A path is one or two names of A-Z, a-z, 0-9, '_' and '-' (a platform folder, then the bundle), so no
// request can name a file outside the folder, and a link inside it that leads out is refused as well. Without a
// folder every bundle path is unknown. Shared by the connection threads; holds nothing that changes.
class BundleFiles final
{
public:
    static constexpr std::string_view Prefix = "/bundles/";
    // A bundle is at most this large, as the game reads it.
    static constexpr std::uintmax_t MaxFileBytes = 256u << 20;

    // folder: empty for none.
    explicit BundleFiles(std::string folder);

    [[nodiscard]] static bool IsBundlePath(std::string_view path);
    // The reply to a request whose path starts with Prefix: the file with status 200, or a refusal record.
    [[nodiscard]] HttpResponse Serve(const HttpRequest& request) const;

private:
    std::filesystem::path m_Folder; // canonical; empty when there is none
};

} // namespace zentu::server
