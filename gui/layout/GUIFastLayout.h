#pragma once

#include "engine/math/Math.h"
#include "engine/object/Component.h"

#include <functional>
#include <vector>

namespace engine
{
class RectTransform;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

// The base of the light layouts that place the child rects of a UI rect without the engine's automatic layout: it
// collects the children and decides when to lay them out (once when it starts, then in the frame after somebody sets
// repositionNow, at most once a frame). A kind places the children in RepositItems. The menu screens put one on
// their lists and set repositionNow after filling or changing them.
class GUIFastLayout : public engine::Component
{
    ENGINE_TYPE(GUIFastLayout)

public:
    using OnReposition = std::function<void()>;

    bool repositionNow = false; // a layout is wanted in the next frame
    OnReposition AfterReposition; // called after every layout; may be empty
    bool m_Sorted = false; // sort the children by name (ordinal) before laying them out
    bool m_SortInHierarchy = false; // with m_Sorted, also put the children into that order in the hierarchy
    bool m_IgnoreInactive = false; // leave out children whose own objects are inactive (they keep their place)

    static void DeclareFields(engine::FieldTable<GUIFastLayout>& fields);

    void OnStart() override;
    void OnUpdate(float deltaSeconds) override;

    // Lays out now; before the component has started it only asks for a layout (repositionNow).
    void Reposition();

protected:
    // Places the children, given in layout order. The base has no placement of its own and throws "Not
    // Implemented", so a layout used in a scene is always one of its kinds.
    virtual void RepositItems(const std::vector<engine::RectTransform*>& items);

    // The layout's size at its last layout (width, height of its own rect).
    [[nodiscard]] const engine::Vector2& LayoutSize() const { return m_Size; }

private:
    static void SortByName(std::vector<engine::RectTransform*>& items);

    bool m_Started = false;
    engine::Vector2 m_Size{0.0f};
};

} // namespace zentu
