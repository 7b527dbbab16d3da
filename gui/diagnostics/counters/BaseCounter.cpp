/*
 * Supplies the steps the counters share: switching on and off, handing out the text, and
 * converting colours and intervals. SetActive calls the virtual hooks in a fixed order but neither
 * starts nor cancels the UpdateCounter loop.
 */
#include "gui/diagnostics/counters/BaseCounter.h"

#include "engine/async/Awaitables.h"
#include "engine/serial/FieldTable.h"

#include <array>
#include <cmath>

namespace zentu
{

void BaseCounter::DeclareFields(engine::FieldTable<BaseCounter>& fields)
{
    fields.Add("alignment", &BaseCounter::alignment);
}

void BaseCounter::Initialize()
{
    m_Text.reserve(STRING_BUILDER_LENGTH);
    CacheCurrentColor();
}

void BaseCounter::SetActive(bool active)
{
    m_CounterEnabled = active;
    ResetValues();
    m_Text.clear();
    if (active)
    {
        CacheCurrentColor();
        InitialText();
    }
    // Raised when switching off too, so that a display polling the flag fetches the emptied text.
    shouldUpdate = true;
}

const std::string& BaseCounter::getUpdatedText()
{
    shouldUpdate = false;
    return m_Text;
}

std::string BaseCounter::Color32ToHex(engine::Color32 color)
{
    static constexpr std::array<char, 16> Digits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                    '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string hex;
    hex.reserve(6);
    for (const std::uint8_t channel : {color.r, color.g, color.b})
    {
        // The high half of the byte comes first: 90 gives 5 and 10, written "5a".
        hex += Digits[channel >> 4U];
        hex += Digits[channel & 0x0FU];
    }
    return hex;
}

engine::Task<> BaseCounter::UpdateCounter(engine::CancellationToken token)
{
    co_await engine::WaitRealMilliseconds(1000, std::move(token));
}

std::int64_t BaseCounter::IntervalMilliseconds(float seconds)
{
    // The authored range keeps it between 0.1 and 10 s; anything else still waits at least a millisecond.
    if (!std::isfinite(seconds) || seconds <= 0.0f)
        return 1;
    // Rounding up keeps a tiny positive interval from becoming a zero wait: 0.0004 s gives 1 ms,
    // 0.25 s gives 250 ms.
    return static_cast<std::int64_t>(std::ceil(seconds * 1000.0f));
}

} // namespace zentu
