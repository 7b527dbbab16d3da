/*
 * Ties device copies to both their asset and their device. Attach puts one shared slot in the
 * lists of both, and whichever side ends first unlinks it and destroys the copy through Drop. Copy
 * destructors may call back into these lists, so links are cut before a copy is destroyed.
 */
#include "engine/content/DeviceAsset.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <utility>

namespace engine
{

DeviceAsset::~DeviceAsset()
{
    // Each device drops the slot from its list and destroys the copy; a copy's destructor may let go of other
    // assets, so the list is taken first.
    std::vector<std::shared_ptr<detail::DeviceSlot>> slots = std::move(m_Slots);
    // A moved-from vector has no guaranteed content; clearing it makes HasDeviceCopies false while
    // the copies go.
    m_Slots.clear();
    for (const auto& slot : slots)
    {
        // The device is null if an earlier copy's destructor in this loop already had this slot
        // released.
        if (slot->device != nullptr)
            slot->device->Drop(slot);
    }
}

DeviceUploads::DeviceUploads(std::string deviceName)
    : m_DeviceName(std::move(deviceName))
{
}

DeviceUploads::~DeviceUploads()
{
    ReleaseAll();
}

std::shared_ptr<detail::DeviceSlot>* DeviceUploads::SlotOf(const DeviceAsset& asset)
{
    // The result points into m_Slots and holds only until that list changes.
    const auto found =
        std::find_if(m_Slots.begin(), m_Slots.end(), [&asset](const auto& slot) { return slot->asset == &asset; });
    return found == m_Slots.end() ? nullptr : &*found;
}

DeviceCopy* DeviceUploads::Attach(DeviceAsset& asset, std::unique_ptr<DeviceCopy> copy)
{
    if (copy == nullptr)
    {
        ENGINE_LOG_ERROR("The ", m_DeviceName, " attached no copy to asset '", asset.Path(), "'");
        return nullptr;
    }
    if (std::shared_ptr<detail::DeviceSlot>* held = SlotOf(asset))
    {
        // Released before the new one is kept: the old copy's resource is the device's to give back now.
        std::unique_ptr<DeviceCopy> old = std::move((*held)->copy);
        (*held)->copy = std::move(copy);
        old.reset();
        return (*held)->copy.get();
    }
    auto slot = std::make_shared<detail::DeviceSlot>();
    slot->copy = std::move(copy);
    slot->device = this;
    slot->asset = &asset;
    m_Slots.push_back(slot);
    asset.m_Slots.push_back(slot);
    return slot->copy.get();
}

DeviceCopy* DeviceUploads::Find(const DeviceAsset& asset) const
{
    for (const auto& slot : m_Slots)
    {
        if (slot->asset == &asset)
            return slot->copy.get();
    }
    return nullptr;
}

bool DeviceUploads::Release(DeviceAsset& asset)
{
    std::shared_ptr<detail::DeviceSlot>* held = SlotOf(asset);
    if (held == nullptr)
        return false;
    // An own pointer, since held points into the list that Drop erases from.
    const std::shared_ptr<detail::DeviceSlot> slot = *held;
    std::erase(asset.m_Slots, slot);
    Drop(slot);
    return true;
}

void DeviceUploads::Drop(const std::shared_ptr<detail::DeviceSlot>& slot)
{
    // Only the device's list is handled here; callers clear the asset's side. They must pass a
    // pointer that is not an element of m_Slots, as this erase would destroy or overwrite it.
    std::erase(m_Slots, slot);
    slot->device = nullptr;
    slot->asset = nullptr;
    std::unique_ptr<DeviceCopy> copy = std::move(slot->copy);
    copy.reset();
}

void DeviceUploads::ReleaseAll()
{
    // The end is looked up anew each round because a copy's destructor may release further slots.
    while (!m_Slots.empty())
    {
        const std::shared_ptr<detail::DeviceSlot> slot = m_Slots.back();
        if (slot->asset != nullptr)
            std::erase(slot->asset->m_Slots, slot);
        Drop(slot);
    }
}

} // namespace engine
