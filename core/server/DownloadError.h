#pragma once

#include "core/EventMessage.h"

#include "engine/async/Signal.h"

#include <memory>
#include <string>

namespace zentu
{

// Published by the server module when a request needs the player: its attempts are used up, or its reply was
// unreadable or refused. The request waits until Retry is called, then runs again from the start.
//
// Copies share one retry, so the system menu may keep a copy until it can show it: calling Retry on any copy
// retries the request.
class DownloadError final : public EventMessage
{
    ENGINE_TYPE(DownloadError)

public:
    explicit DownloadError(std::string errorText);

    // The text for the player (already redacted).
    [[nodiscard]] const std::string& error() const { return m_State->error; }
    // Raised by Retry.
    [[nodiscard]] engine::Signal<>& retried() const { return m_State->retried; }

    // Raises retried; nothing happens when nobody subscribed.
    void Retry() const;

private:
    struct State
    {
        std::string error;
        engine::Signal<> retried{"DownloadError retry handler failed"};
    };

    std::shared_ptr<State> m_State;
};

} // namespace zentu
