/*
 * Takes scenes through building, loaded and unloading. LoadAsync and UnloadAsync queue entries
 * that AdvanceOperations works through once per frame, while LoadNow and CreateScene do their work
 * inside the call; a successful load by either way ends in FinishLoad. m_Scenes owns the ordinary
 * scenes, including those still building, and the persistent and holder scenes sit in pointers of
 * their own, so name lookups and listings pass them by. Listeners, build steps and object
 * callbacks may call back into the manager, so the code iterates over copies and takes a scene out
 * of its own state before freeing it.
 */
#include "engine/object/SceneManager.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneOperation.h"
#include "engine/object/World.h"

#include <algorithm>
#include <exception>

namespace engine
{

namespace
{

constexpr std::string_view PersistentSceneName = "KeptAcrossUnloads";
constexpr std::string_view HolderSceneName = "HeldTemplates";
// Objects made by teardown callbacks are torn down as well, up to this many rounds.
constexpr int MaxTeardownRounds = 4;

} // namespace

// Gives callers an operation that is done before they see it, so they need no null check and an
// OnCompleted callback added later runs at once. It is not put in m_Operations.
std::shared_ptr<SceneOperation> SceneManager::FailedOperation(SceneOperation::Kind kind, std::string_view name,
                                                              std::string error)
{
    auto operation = std::make_shared<SceneOperation>(kind, std::string(name));
    operation->Fail(std::move(error));
    return operation;
}

SceneManager::SceneManager(World& world)
    : m_World(&world)
{
}

SceneManager::~SceneManager()
{
    // Runs before the members are destroyed, so whatever goes down with the holder scene already
    // reads the token as not alive. Holders of the shared token keep it valid after the manager is
    // gone.
    m_Life->alive = false;
}

void SceneManager::Register(std::string name, SceneBuildStep build)
{
    std::vector<SceneBuildStep> steps;
    steps.push_back(std::move(build));
    Register(std::move(name), std::move(steps));
}

void SceneManager::Register(std::string name, std::vector<SceneBuildStep> steps)
{
    // An empty list of steps is accepted: such a scene has nothing to build and loads on its first
    // advance.
    m_Registry[std::move(name)] = std::move(steps);
}

bool SceneManager::IsRegistered(std::string_view name) const
{
    return m_Registry.find(std::string(name)) != m_Registry.end();
}

std::shared_ptr<SceneOperation> SceneManager::LoadAsync(std::string_view name)
{
    const auto found = m_Registry.find(std::string(name));
    if (found == m_Registry.end())
    {
        std::string error = Concat("Scene '", name, "' cannot be loaded: no scene of that name is registered");
        ENGINE_LOG_ERROR(error);
        return FailedOperation(SceneOperation::Kind::Load, name, std::move(error));
    }
    auto operation = std::make_shared<SceneOperation>(SceneOperation::Kind::Load, std::string(name));
    // The steps are copied once into a shared vector, so copying the entry in AdvanceOperations
    // costs two reference counts rather than a copy of every function.
    m_Operations.push_back({operation, std::make_shared<const std::vector<SceneBuildStep>>(found->second)});
    return operation;
}

Scene* SceneManager::LoadNow(std::string_view name)
{
    const auto found = m_Registry.find(std::string(name));
    if (found == m_Registry.end())
    {
        ENGINE_LOG_ERROR("Scene '", name, "' cannot be loaded: no scene of that name is registered");
        return nullptr;
    }
    // A copy, because a step may register the same name again and so replace the vector this loop
    // would be walking.
    const std::vector<SceneBuildStep> steps = found->second;
    m_Scenes.push_back(std::unique_ptr<Scene>(new Scene(*m_World, std::string(name), false)));
    // Refers to the Scene itself, not to its slot in m_Scenes, so it stays valid when a step adds
    // scenes and the vector reallocates.
    Scene& scene = *m_Scenes.back();
    for (const auto& step : steps)
    {
        if (!RunBuildStep(scene, step))
        {
            // Listeners have not heard of this scene yet, so it is removed without
            // OnSceneUnloaded.
            RemoveScene(scene);
            return nullptr;
        }
    }
    FinishLoad(scene);
    return &scene;
}

Scene& SceneManager::CreateScene(std::string name)
{
    m_Scenes.push_back(std::unique_ptr<Scene>(new Scene(*m_World, std::move(name), false)));
    Scene& scene = *m_Scenes.back();
    FinishLoad(scene);
    return scene;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadAsync(std::string_view name)
{
    if (Scene* scene = Find(name))
        return UnloadAsync(*scene);
    std::string error = Concat("Scene '", name, "' cannot be unloaded: no loaded scene has that name");
    ENGINE_LOG_WARNING(error);
    return FailedOperation(SceneOperation::Kind::Unload, name, std::move(error));
}

std::shared_ptr<SceneOperation> SceneManager::UnloadAsync(Scene& scene)
{
    if (scene.IsPersistent())
    {
        std::string error = "The scene of objects kept across unloads cannot be unloaded";
        ENGINE_LOG_ERROR(error);
        return FailedOperation(SceneOperation::Kind::Unload, scene.Name(), std::move(error));
    }
    // A repeated request shares the first operation, which keeps the scene from being queued, and
    // later freed, twice.
    if (scene.m_State == Scene::State::Unloading)
        return scene.m_UnloadOperation;
    if (scene.m_State != Scene::State::Loaded)
    {
        std::string error = Concat("Scene '", scene.Name(), "' cannot be unloaded while it is still loading");
        ENGINE_LOG_WARNING(error);
        return FailedOperation(SceneOperation::Kind::Unload, scene.Name(), std::move(error));
    }
    auto operation = std::make_shared<SceneOperation>(SceneOperation::Kind::Unload, scene.Name());
    operation->m_Scene = &scene;
    // The state changes now although the objects live until AdvanceOperations runs; the check
    // above relies on it.
    scene.m_State = Scene::State::Unloading;
    scene.m_UnloadOperation = operation;
    m_Operations.push_back({operation, {}});
    return operation;
}

bool SceneManager::IsLoaded(std::string_view name) const
{
    return Find(name) != nullptr;
}

Scene* SceneManager::Find(std::string_view name) const
{
    for (const auto& scene : m_Scenes)
    {
        if (scene->IsLoaded() && scene->Name() == name)
            return scene.get();
    }
    return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() const
{
    std::vector<Scene*> loaded;
    for (const auto& scene : m_Scenes)
    {
        if (scene->IsLoaded())
            loaded.push_back(scene.get());
    }
    return loaded;
}

bool SceneManager::SetActiveScene(Scene& scene)
{
    if (!scene.IsLoaded() || scene.IsPersistent())
    {
        ENGINE_LOG_WARNING("Scene '", scene.Name(), "' cannot be the active scene: it is not a loaded scene");
        return false;
    }
    m_ActiveScene = &scene;
    return true;
}

Scene& SceneManager::PersistentScene()
{
    if (!m_PersistentScene)
    {
        m_PersistentScene.reset(new Scene(*m_World, std::string(PersistentSceneName), true));
        // Set directly instead of through FinishLoad, so listeners are not told and the persistent
        // scene does not become the active one.
        m_PersistentScene->m_State = Scene::State::Loaded;
    }
    return *m_PersistentScene;
}

bool SceneManager::KeepAcrossUnloads(GameObject& object)
{
    if (object.Parent() != nullptr)
    {
        ENGINE_LOG_WARNING("'", object.Name(), "' cannot be kept across unloads: only root objects can");
        return false;
    }
    if (object.GetScene()->IsHolder())
    {
        // A held template tree would come to life in the persistent scene and leave its template behind.
        ENGINE_LOG_WARNING("'", object.Name(), "' cannot be kept across unloads: it belongs to a template");
        return false;
    }
    Scene& persistent = PersistentScene();
    if (object.GetScene() == &persistent)
        return true;

    // Ownership passes straight from the old list to the new one, and only then does the world
    // move the object to its new scene. Activation is refreshed last because the object may come
    // from a scene still being built, while the persistent scene is loaded already.
    persistent.m_Roots.PushBack(object.TakeFromOwner());
    m_World->MoveToScene(object, persistent);
    GameObject* root = &object;
    m_World->RefreshActivation({&root, 1});
    return true;
}

Scene& SceneManager::HolderScene()
{
    if (!m_HolderScene)
    {
        // The state is not set to Loaded here and FinishLoad is not called, so the templates stay
        // dormant. The holder flag is what KeepAcrossUnloads and Transform::SetParent check before
        // letting a tree cross the border.
        m_HolderScene.reset(new Scene(*m_World, std::string(HolderSceneName), false));
        m_HolderScene->m_Holder = true;
    }
    return *m_HolderScene;
}

void SceneManager::AddListener(ISceneListener& listener)
{
    // A listener added twice is stored once, so one RemoveListener is enough. The pointer is not
    // owned: a listener must be removed before it is destroyed.
    if (std::find(m_Listeners.begin(), m_Listeners.end(), &listener) == m_Listeners.end())
        m_Listeners.push_back(&listener);
}

void SceneManager::RemoveListener(ISceneListener& listener)
{
    std::erase(m_Listeners, &listener);
}

template <typename Notify>
void SceneManager::NotifyListeners(const Notify& notify)
{
    // Walks a copy so that listeners can add or remove themselves during the call. One added now
    // waits for the next notification, and the lookup below skips one removed meanwhile, whose
    // pointer may no longer be valid.
    const auto listeners = m_Listeners;
    for (ISceneListener* listener : listeners)
    {
        if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
            continue; // removed by an earlier listener
        try
        {
            notify(*listener);
        }
        catch (const std::exception& exception)
        {
            ENGINE_LOG_EXCEPTION(exception, "A scene listener failed");
        }
    }
}

void SceneManager::AdvanceOperations()
{
    // Operations started from inside these steps wait for the next frame.
    const std::size_t count = m_Operations.size();
    // The second bound matters when a callback empties the list, as UnloadAllNow does. Finished
    // entries are erased after the loop, so indexes do not shift during it.
    for (std::size_t i = 0; i < count && i < m_Operations.size(); ++i)
    {
        PendingOperation& pending = m_Operations[i];
        if (pending.operation->IsDone())
            continue;
        // Advancing may add operations and so move the list: work on a copy of the entry.
        PendingOperation current = pending;
        if (current.operation->GetKind() == SceneOperation::Kind::Load)
            AdvanceLoad(current);
        else
            AdvanceUnload(*current.operation);
    }
    std::erase_if(m_Operations, [](const PendingOperation& pending) { return pending.operation->IsDone(); });
}

// Does one unit of work per call: a build step, or the finishing once no steps are left. With
// three steps the progress reads 0.25, 0.5 and 0.75, and the fourth call finishes the load and
// sets 1.
void SceneManager::AdvanceLoad(PendingOperation& pending)
{
    SceneOperation& operation = *pending.operation;
    if (operation.m_Scene == nullptr)
    {
        m_Scenes.push_back(std::unique_ptr<Scene>(new Scene(*m_World, operation.SceneName(), false)));
        operation.m_Scene = m_Scenes.back().get();
    }
    Scene& scene = *operation.m_Scene;

    const std::size_t stepCount = pending.steps->size();
    if (operation.m_StepsDone < stepCount)
    {
        if (!RunBuildStep(scene, (*pending.steps)[operation.m_StepsDone]))
        {
            // The scene goes first, so completion callbacks run by Fail no longer find it. Fail
            // then clears the operation's pointer to it.
            RemoveScene(scene);
            operation.Fail(Concat("Scene '", operation.SceneName(), "' failed to build"));
            return;
        }
        ++operation.m_StepsDone;
        operation.m_Progress = static_cast<float>(operation.m_StepsDone) / static_cast<float>(stepCount + 1);
        return;
    }

    // Finishing comes before completing, so that callbacks see a loaded scene through GetScene.
    FinishLoad(scene);
    operation.Complete();
}

void SceneManager::AdvanceUnload(SceneOperation& operation)
{
    Scene* scene = operation.m_Scene;
    // Cleared before the scene is freed, so completion callbacks cannot reach it through the
    // operation.
    operation.m_Scene = nullptr;
    if (scene != nullptr)
        UnloadScene(*scene);
    operation.Complete();
}

// Turns a throwing step into false. Objects the step had already made stay in the scene, and the
// caller must remove it.
bool SceneManager::RunBuildStep(Scene& scene, const SceneBuildStep& step)
{
    try
    {
        step(scene);
        return true;
    }
    catch (const std::exception& exception)
    {
        ENGINE_LOG_EXCEPTION(exception, "Building scene '", scene.Name(), "'");
    }
    catch (...)
    {
        ENGINE_LOG_ERROR("Building scene '", scene.Name(), "' threw something that is not an exception");
    }
    return false;
}

void SceneManager::FinishLoad(Scene& scene)
{
    NotifyListeners([&scene](ISceneListener& listener) { listener.OnSceneBuilt(scene); });
    scene.m_State = Scene::State::Loaded;
    // A copy of the roots, since callbacks run by the refresh may add, move or destroy root
    // objects. The state is set to Loaded beforehand because activation depends on the scene being
    // live.
    const std::vector<GameObject*> roots = scene.Roots();
    m_World->RefreshActivation(roots);
    if (m_ActiveScene == nullptr)
        m_ActiveScene = &scene;
    NotifyListeners([&scene](ISceneListener& listener) { listener.OnSceneLoaded(scene); });
}

void SceneManager::UnloadScene(Scene& scene)
{
    // Needed here too, because UnloadAllNow comes straight to this method without passing through
    // UnloadAsync.
    scene.m_State = Scene::State::Unloading;
    // A root spawned by a callback in round one is destroyed in round two. The limit keeps
    // callbacks that spawn something every time from holding up the unload forever.
    for (int round = 0; round < MaxTeardownRounds && !scene.m_Roots.Empty(); ++round)
    {
        const std::vector<GameObject*> roots = scene.Roots();
        m_World->DestroyNow(roots);
    }
    NotifyListeners([&scene](ISceneListener& listener) { listener.OnSceneUnloaded(scene); });
    RemoveScene(scene);
}

void SceneManager::RemoveScene(Scene& scene)
{
    if (&scene == m_PersistentScene.get())
    {
        m_PersistentScene.reset();
        return;
    }
    const auto at =
        std::find_if(m_Scenes.begin(), m_Scenes.end(), [&scene](const auto& entry) { return entry.get() == &scene; });
    if (at == m_Scenes.end())
        return;
    // The scene is held here until the list and the active scene are settled, so code run by its
    // destruction no longer finds it in the manager. If A was active and B and C are loaded, B
    // becomes active; with none loaded it is null.
    std::unique_ptr<Scene> removed = std::move(*at);
    m_Scenes.erase(at);
    if (m_ActiveScene == removed.get())
    {
        const auto loaded = LoadedScenes();
        m_ActiveScene = loaded.empty() ? nullptr : loaded.front();
    }
    removed.reset();
}

void SceneManager::UnloadAllNow()
{
    // Pending operations fail before any scene is freed, which also drops their scene pointers.
    // Scenes still building are unloaded below as well, so a listener can get OnSceneUnloaded for
    // a scene it never saw loaded.
    const auto operations = std::move(m_Operations);
    m_Operations.clear();
    for (const auto& pending : operations)
    {
        if (!pending.operation->IsDone())
            pending.operation->Fail("The world shut down first");
    }

    // Last loaded goes first; the persistent scene last of all.
    while (!m_Scenes.empty())
        UnloadScene(*m_Scenes.back());
    if (m_PersistentScene)
        UnloadScene(*m_PersistentScene);
}

} // namespace engine
