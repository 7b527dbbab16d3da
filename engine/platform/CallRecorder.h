#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine
{

/// What a headless device was asked to do, in order, each call with the frame it came in: where the headless
/// render and audio systems write what they would have drawn or played, so tests can read it.
class CallRecorder final
{
public:
    struct Call
    {
        std::int64_t frame; // the device's frame count when the call came
        std::string what;
    };

    void Note(std::int64_t frame, std::string what) { m_Calls.push_back({frame, std::move(what)}); }
    void Clear() { m_Calls.clear(); }

    [[nodiscard]] const std::vector<Call>& Calls() const { return m_Calls; }
    // How many calls were exactly what.
    [[nodiscard]] std::size_t Count(const std::string& what) const
    {
        std::size_t count = 0;
        for (const Call& call : m_Calls)
            count += call.what == what ? 1 : 0;
        return count;
    }

private:
    std::vector<Call> m_Calls;
};

} // namespace engine
