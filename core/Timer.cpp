#include "core/Timer.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"

#include <exception>
#include <iterator>
#include <utility>

namespace zentu
{

namespace
{

// The game clock is a sum of frame deltas: a one-second timer at 60 frames a second is due in the sixtieth frame
// even when that sum comes out a hair short of 1.
constexpr double DueTolerance = 1e-6;

} // namespace

engine::Handle<Timer> Timer::m_Instance;

void Timer::In(double inTime, std::function<void()> toInvoke, engine::GameObject* parentObject)
{
    Timer* timer = Service(parentObject != nullptr ? &parentObject->GetScene()->GetWorld() : nullptr);
    if (parentObject == nullptr)
    {
        ENGINE_LOG_ERROR("#Timer# try call timer for object in NULL parent object");
        return;
    }
    if (timer != nullptr)
        timer->ScheduleFor(*parentObject, inTime, std::move(toInvoke));
}

void Timer::In(double inTime, std::function<void()> toInvoke)
{
    Timer* timer = Service(nullptr);
    if (timer == nullptr)
    {
        ENGINE_LOG_ERROR("#Timer# try call timer without an object before any timer exists: nothing is scheduled");
        return;
    }
    timer->ScheduleIn(0, inTime, std::move(toInvoke));
}

Timer* Timer::Service(engine::World* world)
{
    if (Timer* live = m_Instance.Get())
        return live;
    if (world == nullptr)
        return nullptr;
    engine::GameObject& timers = world->Scenes().PersistentScene().CreateObject("Timers");
    timers.AddComponent<Timer>();
    return m_Instance.Get();
}

void Timer::OnCreated()
{
    if (m_Instance.Get() != nullptr)
    {
        Destroy();
        return;
    }
    m_Instance = engine::Handle<Timer>(*this);
    engine::SceneManager& scenes = GetScene()->GetWorld().Scenes();
    static_cast<void>(scenes.KeepAcrossUnloads(Owner()));
    scenes.AddListener(*this);
    m_ListenedTo = &scenes;
    for (const engine::Scene* scene : scenes.LoadedScenes())
        RegisterScene(*scene);
}

void Timer::OnDestroyed()
{
    registeredScenes.clear();
    if (m_ListenedTo != nullptr)
    {
        m_ListenedTo->RemoveListener(*this);
        m_ListenedTo = nullptr;
    }
}

void Timer::OnSceneLoaded(engine::Scene& scene)
{
    RegisterScene(scene);
}

void Timer::OnSceneUnloaded(engine::Scene& scene)
{
    const auto registered = registeredScenes.find(&scene);
    if (registered == registeredScenes.end())
        return;
    const std::size_t index = registered->second;
    registeredScenes.erase(registered);
    std::list<ScheduledItem>& bucket = scheduledPerScene[index];
    for (ScheduledItem& item : bucket)
    {
        item.callback = nullptr;
        item.owner = nullptr;
    }
    nodePool.splice(nodePool.end(), bucket);
    emptyIndexs.push(index);
}

void Timer::RegisterScene(const engine::Scene& scene)
{
    // A scene that loads while the service is being made is met twice: at creation and in its notification.
    if (registeredScenes.contains(&scene))
        return;
    std::size_t index = scheduledPerScene.size();
    if (!emptyIndexs.empty())
    {
        index = emptyIndexs.front();
        emptyIndexs.pop();
    }
    else
    {
        scheduledPerScene.emplace_back();
    }
    registeredScenes.emplace(&scene, index);
}

void Timer::ScheduleFor(engine::GameObject& parentObject, double inTime, std::function<void()> toInvoke)
{
    const engine::Scene* scene = parentObject.GetScene();
    const auto registered = registeredScenes.find(scene);
    if (registered == registeredScenes.end())
    {
        ENGINE_LOG_ERROR("#Timer# try call timer for object in not registered scene: ", scene->Name());
        return;
    }
    ScheduleIn(registered->second, inTime, std::move(toInvoke), &parentObject);
}

void Timer::ScheduleIn(std::size_t bucketIndex, double inTime, std::function<void()> toInvoke,
                       engine::GameObject* owner)
{
    if (bucketIndex >= scheduledPerScene.size())
    {
        ENGINE_LOG_ERROR("#Timer# try call timer for non loaded scene");
        return;
    }
    const double due = Now() + inTime;
    std::list<ScheduledItem>& bucket = scheduledPerScene[bucketIndex];
    // From the end: a new timer usually falls due after those already waiting. Equal due times stay behind the
    // ones scheduled before them.
    auto position = bucket.end();
    while (position != bucket.begin() && std::prev(position)->invokeIn > due)
        --position;
    if (nodePool.empty())
    {
        bucket.insert(position, ScheduledItem{due, std::move(toInvoke), engine::Handle<engine::GameObject>(owner)});
        return;
    }
    const auto entry = nodePool.begin();
    entry->invokeIn = due;
    entry->callback = std::move(toInvoke);
    entry->owner = engine::Handle<engine::GameObject>(owner);
    bucket.splice(position, nodePool, entry);
}

void Timer::OnUpdate(float)
{
    // By index and checked each time round: a callback may schedule more, in this bucket or in another.
    for (std::size_t index = 0; index < scheduledPerScene.size(); ++index)
    {
        while (!scheduledPerScene[index].empty() && scheduledPerScene[index].front().invokeIn <= Now() + DueTolerance)
        {
            std::list<ScheduledItem>& bucket = scheduledPerScene[index];
            // Off its bucket before it runs: a callback that throws must not stay first and fire again every frame.
            ScheduledItem& item = bucket.front();
            std::function<void()> callback = std::move(item.callback);
            item.callback = nullptr;
            // An object destroyed before its time takes its callback with it: what the callback would touch is gone.
            const bool ownerGone = item.owner.IsDestroyed();
            item.owner = nullptr;
            nodePool.splice(nodePool.end(), bucket, bucket.begin());
            if (!callback || ownerGone)
                continue;
            try
            {
                callback();
            }
            catch (const std::exception& failure)
            {
                ENGINE_LOG_EXCEPTION(failure, "#Timer# a timer callback failed");
            }
            catch (...)
            {
                ENGINE_LOG_ERROR("#Timer# a timer callback failed with an unknown error");
            }
        }
    }
}

double Timer::Now() const
{
    return GetScene()->GetWorld().GetTime().GameTime();
}

} // namespace zentu
