/*
 * Builds the index document in memory, compares it with the one on disk and replaces that file
 * only when needed, passing any failure back through error.
 */
#include "tools/gen_index/IndexWriter.h"

#include "engine/content/ContentFiles.h"
#include "engine/content/ContentIndex.h"
#include "engine/platform/AtomicFile.h"

#include <optional>

namespace tools
{

IndexWrite WriteContentIndex(const std::filesystem::path& root, std::string& error)
{
    const std::optional<std::string> document = engine::MakeContentIndex(root, error);
    if (!document)
        return IndexWrite::Failed;
    const std::filesystem::path target = root / engine::ContentIndexFileName;
    const std::optional<std::vector<std::uint8_t>> existing = engine::ReadContentBytes(target, document->size());
    // Equal bytes alone are not enough: the engine's own reader must also accept the index with a
    // scan, or the file is written again.
    if (existing && std::string_view(reinterpret_cast<const char*>(existing->data()), existing->size()) == *document &&
        engine::ReadContentIndex(root).scan)
        return IndexWrite::Unchanged;
    std::string writeError;
    if (!engine::WriteFileAtomically(target, *document, engine::SharedFileMode, writeError))
    {
        error = "cannot write '" + target.string() + "': " + writeError;
        return IndexWrite::Failed;
    }
    return IndexWrite::Written;
}

} // namespace tools
