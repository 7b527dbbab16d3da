#pragma once

#include <functional>

namespace zentu
{

// Where a download reports how far it is; an empty one listens to nothing. Called on the main thread.
template <typename T>
using Progress = std::function<void(const T&)>;

// How far a download of bundles has come, by size: the sizes are the bundles' authored sizes, so the two are in the
// same unit whatever it is.
struct DownloadProgress
{
    DownloadProgress() = default;
    DownloadProgress(float total, float done)
        : totalSize(total)
        , progress(done)
    {
    }

    float totalSize = 0.0f; // of every bundle in the download
    float progress = 0.0f; // the part of totalSize done so far
};

} // namespace zentu
