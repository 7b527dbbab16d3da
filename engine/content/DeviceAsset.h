#pragma once

#include "engine/serial/Asset.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

class DeviceAsset;
class DeviceUploads;

/// What a device made of an asset: a texture on the GPU, a clip in the mixer. Its destructor gives the device's
/// resource back (deletes the GL texture, frees the chunk), so it must go while the device's context exists;
/// DeviceUploads sees to that.
class DeviceCopy
{
public:
    virtual ~DeviceCopy() = default;

protected:
    DeviceCopy() = default;
    DeviceCopy(const DeviceCopy&) = default;
    DeviceCopy& operator=(const DeviceCopy&) = default;
};

namespace detail
{
// One asset's copy on one device, known to both until either lets go.
struct DeviceSlot
{
    std::unique_ptr<DeviceCopy> copy;
    DeviceUploads* device = nullptr; // null once released
    DeviceAsset* asset = nullptr;
};
} // namespace detail

/// An asset a device can hold a copy of (textures, meshes, audio clips). Whichever goes first ends the copy: the
/// asset (its copies are released as it is destroyed) or the device (DeviceUploads::ReleaseAll at its teardown), so
/// no copy outlives its device's context and none is released twice.
class DeviceAsset : public Asset
{
    ENGINE_TYPE(DeviceAsset)

public:
    ~DeviceAsset() override;

    [[nodiscard]] bool HasDeviceCopies() const { return !m_Slots.empty(); }

protected:
    DeviceAsset() = default;

private:
    friend class DeviceUploads;

    std::vector<std::shared_ptr<detail::DeviceSlot>> m_Slots;
};

/// The copies one device made of assets. The device (render or audio) owns one, attaches what it uploads, finds it
/// again when it draws or plays, and calls ReleaseAll while its context still exists, before it closes it. Main
/// thread only.
class DeviceUploads final
{
public:
    // deviceName is for the log ("render device").
    explicit DeviceUploads(std::string deviceName);
    // Releases what is left, as ReleaseAll; the device must not have closed its context yet.
    ~DeviceUploads();
    DeviceUploads(const DeviceUploads&) = delete;
    DeviceUploads& operator=(const DeviceUploads&) = delete;

    // Keeps copy as asset's copy on this device, releasing the one it had. A null copy is refused (logged).
    DeviceCopy* Attach(DeviceAsset& asset, std::unique_ptr<DeviceCopy> copy);
    // The asset's copy on this device; null when it has none.
    [[nodiscard]] DeviceCopy* Find(const DeviceAsset& asset) const;
    // Releases the asset's copy now; false when it had none here.
    bool Release(DeviceAsset& asset);
    // Releases every copy, the last attached first (a later upload may be built on an earlier one).
    void ReleaseAll();

    [[nodiscard]] std::size_t Count() const { return m_Slots.size(); }
    [[nodiscard]] const std::string& DeviceName() const { return m_DeviceName; }

private:
    friend class DeviceAsset;

    [[nodiscard]] std::shared_ptr<detail::DeviceSlot>* SlotOf(const DeviceAsset& asset);
    // Takes the slot out of both sides and destroys its copy.
    void Drop(const std::shared_ptr<detail::DeviceSlot>& slot);

    std::string m_DeviceName;
    std::vector<std::shared_ptr<detail::DeviceSlot>> m_Slots; // in the order attached
};

} // namespace engine
