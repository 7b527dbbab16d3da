#pragma once

#include <utility>

namespace zentu
{

// Two values kept together, both readable and writable: the asset-bundles module keeps one per bundle of a download,
// that bundle's progress and its bytes done so far.
template <typename T1, typename T2>
class Pair final
{
public:
    Pair(T1 first, T2 second)
        : value1(std::move(first))
        , value2(std::move(second))
    {
    }

    T1 value1;
    T2 value2;
};

} // namespace zentu
