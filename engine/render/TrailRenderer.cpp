/*
 * Records where an object has been as a queue of timed points, oldest first, and derives the
 * trail's bounds from them. Sample drops expired points at the front and adds new ones at the
 * back. The colour setters rebuild the gradient with a new key at one end.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/object/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <vector>

namespace engine
{

void TrailRenderer::DeclareFields(FieldTable<TrailRenderer>& fields)
{
    fields.AddBase<Renderer>();
    fields.Add("time", &TrailRenderer::time).AtLeast(0.0f);
    fields.Add("minVertexDistance", &TrailRenderer::minVertexDistance).AtLeast(0.0f);
    fields.Add("widthMultiplier", &TrailRenderer::widthMultiplier).AtLeast(0.0f);
    fields.Add("colorGradient", &TrailRenderer::colorGradient);
    fields.Add("emitting", &TrailRenderer::emitting);
}

void TrailRenderer::OnEnabled()
{
    Renderer::OnEnabled();
    if (RenderSystem* system = System())
        system->AddTrail(*this);
}

void TrailRenderer::OnDisabled()
{
    // Undoes OnEnabled in reverse: the trail is taken off before the base class removes the
    // renderer.
    if (RenderSystem* system = System())
        system->RemoveTrail(*this);
    Renderer::OnDisabled();
}

void TrailRenderer::SetStartColor(const Color& color)
{
    SetEndStops(0.0f, color);
}

void TrailRenderer::SetEndColor(const Color& color)
{
    SetEndStops(1.0f, color);
}

// at is 0 or 1, so 1 - at is the opposite end and the exact comparisons below hold. Setting a red
// start on a gradient without keys gives white at 1 and red at 0.
void TrailRenderer::SetEndStops(float at, const Color& color)
{
    // The other end keeps what it showed, also when it showed only the gradient's default white.
    const Color other = colorGradient.Evaluate(1.0f - at);
    std::vector<GradientColorKey> colorKeys = colorGradient.ColorKeys();
    std::vector<GradientAlphaKey> alphaKeys = colorGradient.AlphaKeys();
    if (colorKeys.empty())
        colorKeys.push_back(GradientColorKey{other, 1.0f - at});
    if (alphaKeys.empty())
        alphaKeys.push_back(GradientAlphaKey{other.a, 1.0f - at});
    // The old key at this end goes first, so that two keys never share its time.
    std::erase_if(colorKeys, [at](const GradientColorKey& key) { return key.time == at; });
    std::erase_if(alphaKeys, [at](const GradientAlphaKey& key) { return key.time == at; });
    colorKeys.push_back(GradientColorKey{color, at});
    alphaKeys.push_back(GradientAlphaKey{color.a, at});
    colorGradient = Gradient(std::move(colorKeys), std::move(alphaKeys));
}

void TrailRenderer::Sample(double gameTime)
{
    // Points are stored in time order, so the loop can stop at the first one still young enough.
    // With a time of 0.5, a point left at 10.0 goes at 10.5. This runs before the emitting check,
    // so a trail that stopped emitting still fades out.
    while (!m_Points.empty() && gameTime - m_Points.front().leftAt >= static_cast<double>(time))
        m_Points.pop_front();
    if (!emitting || time <= 0.0f)
        return;
    const Vector3 head = GetTransform().Position();
    // An empty trail takes a point at once, whatever the distance; after that the object has to
    // move minVertexDistance from the newest point.
    if (m_Points.empty() || Distance(m_Points.back().position, head) >= minVertexDistance)
        m_Points.push_back(Point{head, gameTime});
}

Bounds TrailRenderer::WorldBounds() const
{
    const Vector3 head = GetTransform().Position();
    // Starts at the object's present position, which may not have been recorded yet; with no
    // points the box is that position plus the margin.
    Bounds world = Bounds::FromMinMax(head, head);
    for (const Point& point : m_Points)
        world.Encapsulate(point.position);
    // Half the width is added on all axes, whichever way the ribbon faces: a width of 0.2 widens
    // the box by 0.1 on each side.
    const Vector3 halfWidth(widthMultiplier * 0.5f);
    return Bounds::FromMinMax(world.Min() - halfWidth, world.Max() + halfWidth);
}

} // namespace engine
