/*
 * Creates a unique folder on construction and deletes it on destruction, ignoring errors there.
 */
#include "tests/server/support/TempDir.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace tests
{

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zentu-server-test-XXXXXX").string();
    // Replaces the X's in pattern itself, which then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    m_Path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

} // namespace tests
