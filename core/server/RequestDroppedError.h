#pragma once

#include <stdexcept>

namespace zentu
{

// Ends a request that will never be sent again: the server refused its login, and what it carried belonged to that
// login (a batch of an account that is gone).
class RequestDroppedError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace zentu
