#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"

namespace engine
{
class GameObject;
}

namespace zentu::Brindlecove
{

// The scene side of a controller: a component whose object the controller shows, hides and, when it is disposed,
// destroys.
class View : public engine::Component
{
    ENGINE_TYPE(View)

public:
    [[nodiscard]] engine::GameObject& GameObject() const { return Owner(); }

    // Activates the view's object.
    virtual void Show();
    // Deactivates the view's object.
    virtual void Hide();
};

} // namespace zentu::Brindlecove
