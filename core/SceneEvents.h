#pragma once

#include "core/EventMessage.h"

#include <string>
#include <utility>

namespace zentu
{

// The scene events on the hub. The scene loader publishes the loading, progress, loaded and destroyed ones; each
// scene's root publishes SceneInitializedEvent once all its managers have started.
class SceneEvent : public EventMessage
{
public:
    explicit SceneEvent(std::string name)
        : sceneName(std::move(name))
    {
    }

    const std::string sceneName;
};

// Once at the start of a load batch, with the batch's first name.
class SceneLoadingStartedEvent final : public SceneEvent
{
    ENGINE_TYPE(SceneLoadingStartedEvent)

public:
    using SceneEvent::SceneEvent;
};

// While a batch loads: the scene being loaded and how far the whole batch is.
class SceneLoadProgressEvent final : public SceneEvent
{
    ENGINE_TYPE(SceneLoadProgressEvent)

public:
    SceneLoadProgressEvent(std::string name, float batchProgress)
        : SceneEvent(std::move(name))
        , progress(batchProgress)
    {
    }

    const float progress; // 0 to 1 over the whole batch
};

// After each scene of a batch has loaded, with the name as requested.
class SceneLoadedEvent final : public SceneEvent
{
    ENGINE_TYPE(SceneLoadedEvent)

public:
    using SceneEvent::SceneEvent;
};

// After each scene has unloaded, with the name as requested.
class SceneDestroyedEvent final : public SceneEvent
{
    ENGINE_TYPE(SceneDestroyedEvent)

public:
    using SceneEvent::SceneEvent;
};

// From a scene's root once every manager of the scene has finished starting; the name is the loaded scene's.
class SceneInitializedEvent final : public SceneEvent
{
    ENGINE_TYPE(SceneInitializedEvent)

public:
    using SceneEvent::SceneEvent;
};

} // namespace zentu
