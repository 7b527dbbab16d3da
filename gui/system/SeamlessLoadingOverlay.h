#pragma once

#include "gui/GUIOverlay.h"

#include "engine/object/Handle.h"
#include "engine/tween/Tween.h"

namespace engine
{
class Image;
}

namespace zentu
{

// A spinning image that covers the way from the end of a mission back to the menu: the mission's end screen
// shows it, the system menu hides it once the mission's end has been processed. It turns a full circle a second on
// the unscaled clock, so also while the game is paused, and fades in at every show.
class SeamlessLoadingOverlay : public GUIOverlay
{
    ENGINE_TYPE(SeamlessLoadingOverlay)

public:
    engine::Handle<engine::Image> m_LoadingImage; // set in the scene: the image that turns

    static void DeclareFields(engine::FieldTable<SeamlessLoadingOverlay>& fields);

    // Degrees the image is turned at the moment.
    [[nodiscard]] float Angle() const { return m_Angle; }

protected:
    void FirstInitialize() override;
    void Initialize() override;

private:
    void Turn(float degrees);

    float m_Angle = 0.0f;
    engine::Tween m_Spin;
    engine::Tween m_FadeIn;
};

} // namespace zentu
