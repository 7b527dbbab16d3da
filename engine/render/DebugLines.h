#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace engine
{

class Time;

/// Lines and stand-in shapes that developers draw to see what the game thinks: a navigation target, a spawn point,
/// a skeleton. Each is drawn by every rendered frame until the first one at or past the end of its duration in
/// unscaled seconds (0: the next rendered frame only), so a pause does not keep them up. Kept and drawn in debug builds only; in release builds every call does nothing and nothing is
/// kept. Main thread only.
class DebugLines final
{
public:
    // Durations count on time's unscaled clock, which must outlive this.
    explicit DebugLines(const Time& time)
        : m_Time(&time)
    {
    }

#ifdef NDEBUG
    static constexpr bool Enabled = false;
#else
    static constexpr bool Enabled = true;
#endif

    enum class Kind : std::uint8_t
    {
        Line, // from a to b
        Cube, // wire cube, centre a, edge lengths b
        Sphere, // wire sphere, centre a, radius b.x
    };

    struct Entry
    {
        Kind kind = Kind::Line;
        Vector3 a{0.0f};
        Vector3 b{0.0f};
        Color color;
        double expiresAt = 0.0; // unscaled seconds since start-up
        bool depthTest = true; // hidden behind what is drawn in front of it
        bool drawn = false; // has been part of a rendered frame
    };

    void Line(const Vector3& start, const Vector3& end, const Color& color, float durationSeconds = 0.0f,
              bool depthTest = true);
    // From origin along direction (its length is the line's).
    void Ray(const Vector3& origin, const Vector3& direction, const Color& color, float durationSeconds = 0.0f,
             bool depthTest = true);
    void Cube(const Vector3& centre, const Vector3& size, const Color& color, float durationSeconds = 0.0f);
    void Sphere(const Vector3& centre, float radius, const Color& color, float durationSeconds = 0.0f);

    // What the next rendered frame draws.
    [[nodiscard]] const std::vector<Entry>& Entries() const { return m_Entries; }

    // After a frame was rendered: drops what has had its frame and whose time is up.
    void EndFrame();
    void Clear() { m_Entries.clear(); }

private:
    void Add(Kind kind, const Vector3& a, const Vector3& b, const Color& color, float durationSeconds, bool depthTest);

    std::vector<Entry> m_Entries;
    const Time* m_Time;
};

} // namespace engine
