#pragma once

#include "engine/math/Math.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"

#include <array>
#include <string>

namespace tests
{

// The rect's world box (it is laid out on an unscaled overlay canvas, so world units are screen pixels).
struct Box
{
    engine::Vector2 min{0.0f};
    engine::Vector2 max{0.0f};

    [[nodiscard]] engine::Vector2 Centre() const { return (min + max) * 0.5f; }
    [[nodiscard]] engine::Vector2 Size() const { return max - min; }
};

[[nodiscard]] inline Box WorldBox(const engine::RectTransform& rect)
{
    const std::array<engine::Vector3, 4> corners = rect.WorldCorners();
    return Box{engine::Vector2(corners[0]), engine::Vector2(corners[2])};
}

// A child rect of the given size with both anchors at anchor (fixed on both axes), pivot at its centre.
inline engine::RectTransform& AddFixedChild(engine::GameObject& parent, std::string name, engine::Vector2 size,
                                            engine::Vector2 anchor = engine::Vector2(0.0f, 1.0f))
{
    auto& rect = parent.CreateChild(std::move(name)).AddComponent<engine::RectTransform>();
    rect.SetAnchors(anchor, anchor);
    rect.SetSizeDelta(size);
    return rect;
}

} // namespace tests
