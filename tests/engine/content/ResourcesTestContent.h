#pragma once

#include "tests/support/TempDir.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tests
{

// A content tree of its own in a fresh temporary folder, removed with it. The root is "<temp>/content", so a test
// can place files beside it that an escaping name would reach.
class ResourcesTestContent final
{
public:
    ResourcesTestContent() { std::filesystem::create_directories(Root()); }

    [[nodiscard]] std::filesystem::path Root() const { return m_Folder.Path() / "content"; }
    [[nodiscard]] const std::filesystem::path& Folder() const { return m_Folder.Path(); }

    // Writes a file under the root ("Game/Rifle.json"), making its folders.
    void Write(std::string_view relative, std::string_view text) const
    {
        m_Folder.WriteFile("content/" + std::string(relative), text);
    }
    // The generated content index at the root; empty when there is none.
    [[nodiscard]] std::string ReadIndex() const { return m_Folder.ReadFile("content/index.json"); }
    // Writes a file beside the root, outside the content tree.
    void WriteOutside(std::string_view relative, std::string_view text) const { m_Folder.WriteFile(relative, text); }

private:
    TempDir m_Folder;
};

} // namespace tests
