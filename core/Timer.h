#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneManager.h"

#include <cstddef>
#include <functional>
#include <list>
#include <queue>
#include <unordered_map>
#include <vector>

namespace engine
{
class GameObject;
class Scene;
class World;
} // namespace engine

namespace zentu
{

// Runs a callback once, some seconds of game time from now, on behalf of an object of a loaded scene, and forgets
// it unfired when that scene unloads. One service, made at the first call of In on the object "Timers" of the
// world of that call's object, which survives every unload and goes with the world; it fires from its own
// per-frame call, outside the core manager's pass. One world at a time: while two are alive, the service is the
// first one's, and objects of the other are refused as of a scene it does not know.
class Timer final : public engine::Component, public engine::ISceneListener
{
    ENGINE_TYPE(Timer)

public:
    struct ScheduledItem
    {
        double invokeIn = 0.0; // due time, seconds on the game clock (scaled, stopped at time scale 0)
        std::function<void()> callback; // empty once it has fired or been dropped
        // The object it was scheduled for; a timer whose object is destroyed before it is due does not fire.
        // Empty for the form without an object.
        engine::Handle<engine::GameObject> owner;
    };

    // Calls toInvoke once, inTime game seconds from now, unless parentObject's scene unloads or parentObject is
    // destroyed first. Refused with an error, nothing scheduled, for no object or for an object whose scene the
    // service does not know.
    static void In(double inTime, std::function<void()> toInvoke, engine::GameObject* parentObject);
    // The same in the first bucket made, whichever scene holds it now. This form names no object, so no world to
    // make the service in: before a call with an object (or a Timer component) has made it, nothing is scheduled
    // (an error is logged).
    static void In(double inTime, std::function<void()> toInvoke);

    void OnCreated() override;
    void OnUpdate(float deltaSeconds) override; // fires what is due, bucket by bucket
    void OnDestroyed() override;

    void OnSceneLoaded(engine::Scene& scene) override;
    void OnSceneUnloaded(engine::Scene& scene) override;

private:
    // The live service, made in world when there is none; null when there is none and no world to make it in.
    [[nodiscard]] static Timer* Service(engine::World* world);
    void ScheduleFor(engine::GameObject& parentObject, double inTime, std::function<void()> toInvoke);
    void ScheduleIn(std::size_t bucketIndex, double inTime, std::function<void()> toInvoke,
                    engine::GameObject* owner = nullptr);
    void RegisterScene(const engine::Scene& scene);
    [[nodiscard]] double Now() const;

    // Null once its component is gone, so a service never outlives the world it was made in.
    static engine::Handle<Timer> m_Instance;

    engine::SceneManager* m_ListenedTo = nullptr; // the scene manager of this component's world, while listened to
    std::unordered_map<const engine::Scene*, std::size_t> registeredScenes; // loaded scene -> bucket index
    // Each bucket earliest due first; a bucket whose scene unloaded stays, empty, for the next scene.
    std::vector<std::list<ScheduledItem>> scheduledPerScene;
    std::queue<std::size_t> emptyIndexs; // free bucket indexes, first freed first reused
    // Spare list entries, spliced in and out of the buckets so that scheduling and firing allocate nothing once
    // the pool holds as many entries as were ever pending at once.
    std::list<ScheduledItem> nodePool;
};

} // namespace zentu
