#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace engine
{

/// The failure an asynchronous load faults with, so that an awaiting caller sees which asset did not arrive and
/// as what it was wanted. The reason in detail is in the log line written when the load failed.
class AssetLoadError final : public std::runtime_error
{
public:
    AssetLoadError(std::string path, std::string expectedType, const std::string& message)
        : std::runtime_error(message)
        , m_Path(std::move(path))
        , m_ExpectedType(std::move(expectedType))
    {
    }

    [[nodiscard]] const std::string& Path() const { return m_Path; }
    [[nodiscard]] const std::string& ExpectedType() const { return m_ExpectedType; }

private:
    std::string m_Path;
    std::string m_ExpectedType;
};

} // namespace engine
