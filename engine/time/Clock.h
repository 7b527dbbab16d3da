#pragma once

#include <chrono>

namespace engine
{

/// The time source of the main loop and of game code that needs wall-clock time; injected so tests are
/// deterministic.
class IClock
{
public:
    virtual ~IClock() = default;

    // Seconds on a steady clock; only differences are meaningful.
    [[nodiscard]] virtual double SteadySeconds() const = 0;
    [[nodiscard]] virtual std::chrono::system_clock::time_point UtcNow() const = 0;
};

class SystemClock final : public IClock
{
public:
    [[nodiscard]] double SteadySeconds() const override;
    [[nodiscard]] std::chrono::system_clock::time_point UtcNow() const override;
};

// A clock that moves only when told; both readings advance together.
class ManualClock final : public IClock
{
public:
    explicit ManualClock(std::chrono::system_clock::time_point utcStart = std::chrono::system_clock::time_point{});

    [[nodiscard]] double SteadySeconds() const override { return m_Seconds; }
    [[nodiscard]] std::chrono::system_clock::time_point UtcNow() const override;

    // Negative steps are ignored: a steady clock never runs backwards.
    void Advance(double seconds);

private:
    double m_Seconds = 0.0;
    std::chrono::system_clock::time_point m_UtcStart;
};

} // namespace engine
