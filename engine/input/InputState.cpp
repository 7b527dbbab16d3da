#include "engine/input/InputState.h"

namespace engine
{

void InputState::Clear()
{
    touches.clear();
    keysDown.reset();
    keysHeld.reset();
    mouseButtonsDown = 0;
    mouseButtonsUp = 0;
    wheel = Vector2(0.0f);
    // The mouse position and the buttons held are the source's to set; a source that says nothing of the mouse
    // leaves them as they were.
}

} // namespace engine
