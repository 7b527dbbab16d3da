#pragma once

#include "engine/async/Task.h"
#include "engine/content/Resources.h"
#include "engine/serial/Asset.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace engine
{

/// An authored reference to an asset that is loaded only when a user asks for it. Several users may load through
/// one reference (a leader and a wingman carrying the same weapon): each LoadAsync adds a hold and each Release
/// takes one away, and the asset stays held until the last user has released it. After that only the Resources
/// cache has it, and UnloadUnused drops it. Copies of a reference share its holds. Main thread only.
template <typename T>
class AssetRef final
{
    static_assert(std::is_base_of_v<Asset, T>, "an AssetRef refers to an Asset class");

public:
    AssetRef() = default;
    explicit AssetRef(std::string path)
        : m_Path(std::move(path))
    {
    }
    // Declared so that a move copies too: a moved-from reference keeps working and keeps sharing the holds.
    AssetRef(const AssetRef&) = default;
    AssetRef& operator=(const AssetRef&) = default;
    ~AssetRef() = default;

    // Adds a hold and gives the load's task, which completes on a later frame and faults with an AssetLoadError
    // when the asset cannot be loaded. Users holding at the same time share one load; a load that failed is tried
    // again by the next user. Match every call with one Release, whether the load succeeded or not.
    [[nodiscard]] Task<std::shared_ptr<T>> LoadAsync(Resources& resources);
    // Takes one hold away; ignored when there is none. A load still under way when the last hold goes is not kept.
    void Release();

    [[nodiscard]] const std::string& Path() const { return m_Path; }
    [[nodiscard]] bool IsEmpty() const { return m_Path.empty(); }
    [[nodiscard]] int HoldCount() const { return m_Hold->count; }
    // The loaded asset while a hold is on it; null before the load has arrived, after a failure and once released.
    [[nodiscard]] std::shared_ptr<T> Get() const;

private:
    struct Hold
    {
        Task<std::shared_ptr<T>> load; // keeps the loaded asset as its result
        int count = 0;
    };

    std::string m_Path;
    std::shared_ptr<Hold> m_Hold = std::make_shared<Hold>(); // shared by copies; never null
};

template <typename T>
Task<std::shared_ptr<T>> AssetRef<T>::LoadAsync(Resources& resources)
{
    ++m_Hold->count;
    if (!m_Hold->load.IsValid() || m_Hold->load.IsFaulted())
        m_Hold->load = resources.LoadAsync<T>(m_Path);
    return m_Hold->load;
}

template <typename T>
void AssetRef<T>::Release()
{
    if (m_Hold->count == 0)
        return;
    if (--m_Hold->count == 0)
        m_Hold->load = {};
}

template <typename T>
std::shared_ptr<T> AssetRef<T>::Get() const
{
    if (!m_Hold->load.IsCompleted() || m_Hold->load.IsFaulted())
        return nullptr;
    return m_Hold->load.Result();
}

} // namespace engine
