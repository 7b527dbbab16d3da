/*
 * Implements one-shot cancellation over a state shared by a source and its tokens: the first
 * Cancel writes it, and tokens only read it.
 */
#include "engine/async/Cancellation.h"

#include "engine/async/TaskCanceled.h"

#include <utility>

namespace engine
{

const std::string& CancellationToken::Origin() const
{
    // Static, so the reference returned for a default or uncancelled token stays valid after the
    // call.
    static const std::string None;
    return m_State != nullptr && m_State->cancelled ? m_State->origin : None;
}

void CancellationToken::ThrowIfCancellationRequested() const
{
    if (IsCancellationRequested())
        throw TaskCanceled(m_State->origin);
}

CancellationSource::CancellationSource()
    : m_State(std::make_shared<detail::CancellationState>())
{
}

bool CancellationSource::Cancel(std::string origin)
{
    if (m_State->cancelled)
        return false;
    m_State->origin = origin.empty() ? std::string("its cancellation source") : std::move(origin);
    m_State->cancelled = true;
    return true;
}

} // namespace engine
