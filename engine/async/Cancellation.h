#pragma once

#include <memory>
#include <string>

namespace engine
{

namespace detail
{
// What a source and its tokens share; it outlives the source while a token holds it.
struct CancellationState
{
    bool cancelled = false;
    std::string origin; // who cancelled, in words; set once, by the first Cancel
};
} // namespace detail

/// Says whether the work it was handed to should stop, and who stopped it. Copies share one source; the default
/// token belongs to no source and is never cancelled. Main thread only.
class CancellationToken final
{
public:
    CancellationToken() = default;

    [[nodiscard]] bool IsCancellationRequested() const { return m_State != nullptr && m_State->cancelled; }
    // False for the default token, which nothing can cancel.
    [[nodiscard]] bool CanBeCanceled() const { return m_State != nullptr; }
    // Who cancelled it ("FPS counter disabled"); empty while it is not cancelled.
    [[nodiscard]] const std::string& Origin() const;
    // Throws TaskCanceled with the origin once it is cancelled.
    void ThrowIfCancellationRequested() const;

private:
    friend class CancellationSource;

    explicit CancellationToken(std::shared_ptr<const detail::CancellationState> state)
        : m_State(std::move(state))
    {
    }

    std::shared_ptr<const detail::CancellationState> m_State;
};

/// Cancels the work it handed tokens to: a wait given a token ends, at the next pass of the task runtime, by
/// failing with TaskCanceled, whose Origin() is the text the source was cancelled with. Cancelled once for good:
/// a later Cancel keeps the first origin. Destroying the source cancels nothing; make a new source to start over.
/// Main thread only.
class CancellationSource final
{
public:
    CancellationSource();
    CancellationSource(const CancellationSource&) = delete;
    CancellationSource& operator=(const CancellationSource&) = delete;

    // False, and the first origin stays, when it was cancelled already. An empty origin is worded for the log.
    bool Cancel(std::string origin);

    [[nodiscard]] CancellationToken Token() const { return CancellationToken(m_State); }
    [[nodiscard]] bool IsCancellationRequested() const { return m_State->cancelled; }

private:
    std::shared_ptr<detail::CancellationState> m_State;
};

} // namespace engine
