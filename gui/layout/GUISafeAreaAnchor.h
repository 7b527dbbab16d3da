#pragma once

#include "engine/async/Subscription.h"
#include "engine/object/Component.h"

namespace engine
{
template <typename T>
class FieldTable;
}

namespace zentu
{

// Keeps an element clear of the screen's unsafe borders (cut-outs, rounded corners): the sides chosen follow the
// safe area's insets, in layout units. Runs when it starts and, with m_UpdateWhenRotate, again whenever the element
// or the screen it is laid out on changes size (a rotation). Only the change since its last run is applied, so a
// run for the same screen changes nothing and a new safe area undoes the old insets.
class GUISafeAreaAnchor final : public engine::Component
{
    ENGINE_TYPE(GUISafeAreaAnchor)

public:
    bool moveLeft = false;
    bool moveRight = false;
    bool moveTop = false;
    bool moveBottom = false;
    bool m_UpdateWhenRotate = false;

    static void DeclareFields(engine::FieldTable<GUISafeAreaAnchor>& fields);

    void OnStart() override;
    void OnDestroyed() override;

    void CheckSides();

private:
    void FixWidth(float left, float right);
    void FixHeight(float top, float bottom);
    void MoveOnLeft(float inset);
    void MoveOnRight(float inset);
    void MoveOnTop(float inset);
    void MoveOnBottom(float inset);

    // The insets already applied, in layout units.
    float m_MovedOnLeft = 0.0f;
    float m_MovedOnRight = 0.0f;
    float m_MovedOnTop = 0.0f;
    float m_MovedOnBottom = 0.0f;
    // The screen size (pixels) at the last adjustment; 0 before any.
    float m_SetForWidth = 0.0f;
    float m_SetForHeight = 0.0f;
    engine::CompositeSubscription m_Disposable; // the dimension changes heard while m_UpdateWhenRotate is set
};

} // namespace zentu
