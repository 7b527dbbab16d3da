#pragma once

#include <stdexcept>
#include <string>

namespace zentu
{

// Why a bundle request failed: a download that did not arrive or did not match the shipped manifest, a manifest
// that could not be read, a bundle the database does not know. The message says which bundle and why.
class AssetBundleError final : public std::runtime_error
{
public:
    explicit AssetBundleError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

} // namespace zentu
