#pragma once

#include <chrono>
#include <cstdint>

namespace zentu
{

// Conversions of standard types to the forms the game's reports and stored records use.
struct TypeExtensions final
{
    TypeExtensions() = delete;

    // Unix seconds of a UTC time. Fractions are cut towards zero, so half a second before 1970 is 0, not -1.
    template <typename Duration>
    [[nodiscard]] static std::int64_t ToTimestamp(std::chrono::sys_time<Duration> time)
    {
        return SecondsSinceEpoch(time.time_since_epoch());
    }

    // A local time is counted as if it were UTC: its zone is not known here, and the reports that use this pass
    // UTC anyway.
    template <typename Duration>
    [[nodiscard]] static std::int64_t ToTimestamp(std::chrono::local_time<Duration> time)
    {
        return SecondsSinceEpoch(time.time_since_epoch());
    }

private:
    template <typename Duration>
    [[nodiscard]] static std::int64_t SecondsSinceEpoch(Duration sinceEpoch)
    {
        // duration_cast truncates towards zero; floor would round the pre-1970 fractions down.
        return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count());
    }
};

} // namespace zentu
