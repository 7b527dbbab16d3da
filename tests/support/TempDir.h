#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tests
{

// A fresh, uniquely named folder under the system's temporary folder for one test, removed with everything in it
// on destruction. Names below are relative to it, with "/" between folders.
class TempDir final
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return m_Path; }
    [[nodiscard]] std::string File(const std::string& name) const { return (m_Path / name).string(); }

    // Writes the file, making the folders it lacks; throws when it cannot.
    void WriteFile(std::string_view name, std::string_view content) const;
    // The whole file; empty when it is missing.
    [[nodiscard]] std::string ReadFile(std::string_view name) const;
    // Names of everything in the folder and below it, relative and sorted.
    [[nodiscard]] std::vector<std::string> Names() const;
    // The permission bits of a file or folder, e.g. 0600; 0 when it is missing.
    [[nodiscard]] unsigned ModeOf(std::string_view name) const;

private:
    std::filesystem::path m_Path;
};

} // namespace tests
