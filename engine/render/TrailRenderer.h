#pragma once

#include "engine/math/Color.h"
#include "engine/math/Gradient.h"
#include "engine/math/Math.h"
#include "engine/render/Renderer.h"

#include <deque>

namespace engine
{

template <typename T>
class FieldTable;

/// A streak behind a moving object (a tracer, a missile's trail, a debris piece): while emitting it leaves a point
/// wherever its object has moved at least minVertexDistance, and each point fades out time seconds (scaled game
/// time) after it was left. The colour runs from the head (gradient time 0) to the tail (1); the width is
/// widthMultiplier world units. The render system samples it once a frame, after the late updates.
class TrailRenderer final : public Renderer
{
    ENGINE_TYPE(TrailRenderer)

public:
    struct Point
    {
        Vector3 position{0.0f};
        double leftAt = 0.0; // scaled game time
    };

    float time = 5.0f; // seconds a point lasts; 0 keeps none
    float minVertexDistance = 0.1f; // world units
    float widthMultiplier = 1.0f; // world units
    Gradient colorGradient;
    bool emitting = true;

    static void DeclareFields(FieldTable<TrailRenderer>& fields);

    void OnEnabled() override;
    void OnDisabled() override;

    // Removes every point: a pooled projectile shows no streak from where it was last used.
    void Clear() { m_Points.clear(); }

    // The colour at the head and at the tail; setting one replaces the gradient's stops at that end (colour and
    // opacity) and keeps the others.
    [[nodiscard]] Color StartColor() const { return colorGradient.Evaluate(0.0f); }
    [[nodiscard]] Color EndColor() const { return colorGradient.Evaluate(1.0f); }
    void SetStartColor(const Color& color);
    void SetEndColor(const Color& color);

    // Oldest first; the head is the object's position, which is not a point of its own.
    [[nodiscard]] const std::deque<Point>& Points() const { return m_Points; }
    [[nodiscard]] std::size_t PointCount() const { return m_Points.size(); }

    // The render system's step at the current scaled game time: drops the points whose time is up and, while
    // emitting, leaves a new one where the object is.
    void Sample(double gameTime);

    // The box around the points and the head, widened by half the width.
    [[nodiscard]] Bounds WorldBounds() const override;

private:
    void SetEndStops(float at, const Color& color);

    std::deque<Point> m_Points;
};

} // namespace engine
