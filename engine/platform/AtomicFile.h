#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine
{

// Files of 0644: what tools and screenshots write for anyone on the machine to read.
inline constexpr std::filesystem::perms SharedFileMode = std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_write |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read;

// Makes the names in a folder (new, renamed or removed entries) survive a power cut; false with errno set.
[[nodiscard]] bool FlushFolder(const std::filesystem::path& folder);

/// Writes content to a hidden temporary file beside target, flushes it to the disk, renames it over target and
/// flushes the folder: a reader meets the old file or the whole new one, never a part. The file has exactly mode
/// from its creation on, so a 0600 file is never readable by others, not even for a moment. On false, error says
/// which step failed and why, target keeps its old content (or stays missing) and no temporary is left behind. The
/// target's folder must exist. A folder flush that fails after the rename only warns (logged): the file is in place.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& target, std::string_view content,
                                       std::filesystem::perms mode, std::string& error);

} // namespace engine
