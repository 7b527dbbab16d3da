#pragma once

#include <functional>

namespace tests
{

// Runs the body in a forked child and gives its exit code (the body's result), or -1 when it did not exit by
// itself. The child leaves with _exit: no destructors, no buffered output, as a crashing game would.
int RunInChild(const std::function<int()>& body);

} // namespace tests
