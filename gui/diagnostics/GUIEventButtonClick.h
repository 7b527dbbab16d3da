#pragma once

#include "engine/object/Component.h"
#include "engine/object/Handle.h"
#include "engine/ui/Button.h"

#include <string>

namespace engine
{
class Injector;
}

namespace zentu
{

class GUIEventTrackingModule;

// Put by the authors on a button whose clicks are to be logged: each click is told to the tracking module with the
// button's object name and its window's type ("no gui parent" outside any window). The listener it adds when it
// starts goes with it.
class GUIEventButtonClick final : public engine::Component
{
    ENGINE_TYPE(GUIEventButtonClick)

public:
    void InjectDependencies(engine::Injector& injector) override;
    void Construct(GUIEventTrackingModule& module);

    void OnStart() override;
    void OnDestroyed() override;

private:
    void OnClick();

    GUIEventTrackingModule* m_TrackingModule = nullptr; // injected; a core-scene module, lives for the whole run
    engine::Handle<engine::Button> m_Button;
    engine::Button::ClickHandle m_Listener;
    std::string m_GuiParent; // the window's type name, or "no gui parent"
};

} // namespace zentu
