/*
 * Creates the state that copies share, so Retry on one reaches handlers subscribed through
 * another.
 */
#include "core/server/DownloadError.h"

#include <utility>

namespace zentu
{

DownloadError::DownloadError(std::string errorText)
    : m_State(std::make_shared<State>())
{
    m_State->error = std::move(errorText);
}

void DownloadError::Retry() const
{
    m_State->retried.Invoke();
}

} // namespace zentu
