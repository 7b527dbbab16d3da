/*
 * Turns each requested shape into one entry with an expiry time on the unscaled clock, to be read
 * through Entries until EndFrame drops it. The public calls differ only in how they pack their
 * arguments into the two vectors; Add does the storing for all of them.
 */
#include "engine/render/DebugLines.h"

#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace engine
{

void DebugLines::Line(const Vector3& start, const Vector3& end, const Color& color, float durationSeconds,
                      bool depthTest)
{
    Add(Kind::Line, start, end, color, durationSeconds, depthTest);
}

void DebugLines::Ray(const Vector3& origin, const Vector3& direction, const Color& color, float durationSeconds,
                     bool depthTest)
{
    Add(Kind::Line, origin, origin + direction, color, durationSeconds, depthTest);
}

void DebugLines::Cube(const Vector3& centre, const Vector3& size, const Color& color, float durationSeconds)
{
    Add(Kind::Cube, centre, size, color, durationSeconds, true);
}

void DebugLines::Sphere(const Vector3& centre, float radius, const Color& color, float durationSeconds)
{
    Add(Kind::Sphere, centre, Vector3(radius, 0.0f, 0.0f), color, durationSeconds, true);
}

void DebugLines::Add(Kind kind, const Vector3& a, const Vector3& b, const Color& color, float durationSeconds,
                     bool depthTest)
{
    if constexpr (!Enabled)
    {
        (void)kind, (void)a, (void)b, (void)color, (void)durationSeconds, (void)depthTest;
    }
    else
    {
        // A negative, infinite or NaN duration becomes 0, so an odd value shows for one rendered
        // frame instead of staying for good.
        const double duration = std::isfinite(durationSeconds) ? std::max(0.0f, durationSeconds) : 0.0;
        m_Entries.push_back(Entry{kind, a, b, color, m_Time->UnscaledTime() + duration, depthTest, false});
    }
}

void DebugLines::EndFrame()
{
    for (Entry& entry : m_Entries)
        entry.drawn = true;
    // A line made during a frame is drawn by that frame's render even when its duration is 0; it goes once a
    // rendered frame has seen it and its time has come.
    const double now = m_Time->UnscaledTime();
    // An entry made at 10.0 for 0.5 seconds goes at the first EndFrame at 10.5 or later.
    std::erase_if(m_Entries, [now](const Entry& entry) { return entry.drawn && entry.expiresAt <= now; });
}

} // namespace engine
