#pragma once

#include <stdexcept>
#include <string>

namespace engine
{

/// A collaborator that could not be resolved or made. The message names the type asked for, who asked (the
/// component and its object, or the single or binding being made, with the request that led there), the context
/// the resolution started in and why it failed.
class ResolveError final : public std::runtime_error
{
public:
    explicit ResolveError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

} // namespace engine
