#pragma once

#include <atomic>
#include <chrono>
#include <string>

namespace zentu::server
{

// A one-way switch that wakes every thread of the server waiting on a socket: once triggered, its descriptor stays
// readable for good, so each poll() can watch it next to its socket. Owned by the listener, which outlives every
// connection that watches it.
class StopSignal final
{
public:
    StopSignal() = default;
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Makes the descriptor pair; false with error set when the system has none to give.
    [[nodiscard]] bool Open(std::string& error);
    void Trigger();

    [[nodiscard]] bool IsTriggered() const { return m_Triggered.load(); }
    [[nodiscard]] int WaitDescriptor() const { return m_ReadEnd; }
    // Sleeps for the duration; false when the signal came first.
    [[nodiscard]] bool SleepFor(std::chrono::milliseconds duration) const;

private:
    int m_ReadEnd = -1;
    int m_WriteEnd = -1;
    std::atomic<bool> m_Triggered = false;
};

} // namespace zentu::server
