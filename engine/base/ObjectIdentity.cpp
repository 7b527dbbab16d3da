/*
 * Gives each object a fresh id and a shared life token, which the destructor marks dead for
 * remaining holders.
 */
#include "engine/base/ObjectIdentity.h"

#include <atomic>

namespace engine
{

namespace
{
std::atomic<std::uint64_t> g_NextInstanceId{1};
}

ObjectIdentity::ObjectIdentity()
    : m_Life(std::make_shared<detail::LifeToken>())
    , m_InstanceId(g_NextInstanceId.fetch_add(1, std::memory_order_relaxed))
{
}

ObjectIdentity::~ObjectIdentity()
{
    m_Life->alive = false;
}

} // namespace engine
