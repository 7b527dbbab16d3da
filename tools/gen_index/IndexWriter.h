#pragma once

#include <filesystem>
#include <string>

namespace tools
{

enum class IndexWrite
{
    Written,
    Unchanged, // the index there already lists the tree as it is, and matches it
    Failed,
};

// Makes the content index of the tree under root and writes it to root/index.json in one step (a reader meets the
// old index or the whole new one). An index that already holds the same bytes and still matches the tree is left as
// it is, so a build with nothing to do changes nothing. On Failed, error says what and where.
[[nodiscard]] IndexWrite WriteContentIndex(const std::filesystem::path& root, std::string& error);

} // namespace tools
