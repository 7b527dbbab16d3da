// Feeds arbitrary bytes to the reader of asset bundles, which reads what a download brings. It must give the files
// or a reason, never both, never read past the bytes, allocate what a table merely claims, or crash: any sanitizer
// report is a finding. A bundle it accepts must name only content files under the root and match its own table,
// so packing its files again must give the very same bytes. Seed it with bundles made by zentu-bundle.

#include "engine/bundle/BundleArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const engine::BundleArchiveRead read = engine::ReadBundleArchive({data, size});
    if (read.archive.has_value() == !read.error.empty())
        std::abort();
    if (!read.archive)
        return 0;
    for (const engine::BundleFile& file : read.archive->files)
    {
        if (!engine::BundleFileNameProblem(file.name).empty())
            std::abort();
    }
    std::string error;
    const std::optional<std::vector<std::uint8_t>> again = engine::WriteBundleArchive(read.archive->files, error);
    if (!again || *again != std::vector<std::uint8_t>(data, data + size))
        std::abort();
    return 0;
}
