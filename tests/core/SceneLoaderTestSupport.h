#pragma once

#include "core/EventAggregator.h"
#include "core/SceneEvents.h"

#include "engine/async/Subscription.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"

#include <string>
#include <utility>
#include <vector>

namespace tests
{

// The scene events one hub carried, in order, with notes of what else happened in between.
class SceneEventRecorder final
{
public:
    struct Record
    {
        std::string kind; // "Started", "Progress", "Loaded", "Destroyed", "Initialized", or a note's kind
        std::string sceneName;
        float progress = 0.0f; // for "Progress" only
    };

    // Probes note into the recorder until their scenes are gone, so it is made before the world and listens
    // once the hub is there; it may outlive the hub.
    void Listen(zentu::EventAggregator& hub)
    {
        m_Subscription = hub.GetEvent<zentu::SceneEvent>().Subscribe(
            [this](const zentu::SceneEvent& evt) { m_Records.push_back(Describe(evt)); });
    }

    void Note(std::string kind, std::string what) { m_Records.push_back({std::move(kind), std::move(what)}); }
    void Clear() { m_Records.clear(); }

    [[nodiscard]] const std::vector<Record>& Records() const { return m_Records; }

    // "Kind:scene" for every record, a run of progress reports of one scene counted once, so the order of the
    // steps reads at a glance: Started:A, Progress:A, Loaded:A, ...
    [[nodiscard]] std::vector<std::string> Steps(bool withInitialized = false) const
    {
        std::vector<std::string> steps;
        for (const Record& record : m_Records)
        {
            if (record.kind == "Initialized" && !withInitialized)
                continue;
            std::string step = record.kind + ":" + record.sceneName;
            if (record.kind == "Progress" && !steps.empty() && steps.back() == step)
                continue;
            steps.push_back(std::move(step));
        }
        return steps;
    }

    // Every progress value reported for that scene, in order.
    [[nodiscard]] std::vector<float> ProgressOf(const std::string& sceneName) const
    {
        std::vector<float> values;
        for (const Record& record : m_Records)
        {
            if (record.kind == "Progress" && record.sceneName == sceneName)
                values.push_back(record.progress);
        }
        return values;
    }

    [[nodiscard]] int Count(const std::string& kind, const std::string& sceneName) const
    {
        int count = 0;
        for (const Record& record : m_Records)
            count += record.kind == kind && record.sceneName == sceneName ? 1 : 0;
        return count;
    }

private:
    static Record Describe(const zentu::SceneEvent& evt)
    {
        if (const auto* progress = dynamic_cast<const zentu::SceneLoadProgressEvent*>(&evt))
            return {"Progress", evt.sceneName, progress->progress};
        if (dynamic_cast<const zentu::SceneLoadingStartedEvent*>(&evt) != nullptr)
            return {"Started", evt.sceneName};
        if (dynamic_cast<const zentu::SceneLoadedEvent*>(&evt) != nullptr)
            return {"Loaded", evt.sceneName};
        if (dynamic_cast<const zentu::SceneDestroyedEvent*>(&evt) != nullptr)
            return {"Destroyed", evt.sceneName};
        if (dynamic_cast<const zentu::SceneInitializedEvent*>(&evt) != nullptr)
            return {"Initialized", evt.sceneName};
        return {"Other", evt.sceneName};
    }

    std::vector<Record> m_Records;
    engine::Subscription m_Subscription;
};

// Notes "Dark:<object>" in a recorder when its object goes dark.
class DarkProbe final : public engine::Component
{
    ENGINE_TYPE(DarkProbe)

public:
    SceneEventRecorder* recorder = nullptr;

    void OnDisabled() override
    {
        if (recorder != nullptr)
            recorder->Note("Dark", Owner().Name());
    }
};

// A code-built scene that takes steps frames to build: the first makes its root object "<name>Root" (with a
// DarkProbe when a recorder is given), every later one adds an object. Zero steps gives a scene that loads at
// the end of the frame it was asked for.
inline void RegisterSteppedScene(engine::SceneManager& scenes, const std::string& name, int steps,
                                 SceneEventRecorder* recorder = nullptr)
{
    std::vector<engine::SceneBuildStep> build;
    for (int step = 0; step < steps; ++step)
    {
        build.emplace_back([name, step, recorder](engine::Scene& scene) {
            if (step > 0)
            {
                scene.CreateObject("Part" + std::to_string(step));
                return;
            }
            engine::GameObject& root = scene.CreateObject(name + "Root");
            if (recorder != nullptr)
                root.AddComponent<DarkProbe>().recorder = recorder;
        });
    }
    scenes.Register(name, std::move(build));
}

} // namespace tests
