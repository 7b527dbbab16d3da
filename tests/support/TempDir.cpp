/*
 * Makes a unique folder in the constructor, lets tests write, read and list files below it, and
 * deletes the tree in the destructor.
 */
#include "tests/support/TempDir.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <stdlib.h>

namespace tests
{

TempDir::TempDir()
{
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, and afterwards pattern
    // holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "zentu-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    m_Path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

void TempDir::WriteFile(std::string_view name, std::string_view content) const
{
    const std::filesystem::path file = m_Path / name;
    // An ofstream makes no folders, so the parents must exist before it opens.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!stream)
        throw std::runtime_error("could not write the test file " + file.string());
}

std::string TempDir::ReadFile(std::string_view name) const
{
    std::ifstream file(m_Path / name, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::vector<std::string> TempDir::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Path))
        names.push_back(std::filesystem::relative(entry.path(), m_Path).string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned TempDir::ModeOf(std::string_view name) const
{
    struct ::stat info
    {
    };
    if (::stat((m_Path / name).c_str(), &info) != 0)
        return 0;
    // Drops the file type bits: 0100600 becomes 0600.
    return static_cast<unsigned>(info.st_mode & 07777);
}

} // namespace tests
