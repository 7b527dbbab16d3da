#pragma once

#include "engine/input/Touch.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"

#include "tests/support/TestScene.h"

#include <memory>
#include <string>
#include <vector>

namespace tests
{

// A headless test scene whose world has a UI system on a 1280 x 720 screen, with helpers to build widgets and to
// press the screen with one finger.
class UiTestScene
{
public:
    UiTestScene()
        : m_Ui(m_Scene.GetWorld().SetSystem(std::make_unique<engine::UISystem>()))
    {
        m_Ui->GetScreen().Set(1280, 720, 160.0f);
    }

    [[nodiscard]] engine::UISystem& Ui() { return *m_Ui; }
    [[nodiscard]] TestScene& Scene() { return m_Scene; }

    // An overlay canvas covering the screen at scale 1.
    engine::Canvas& MakeCanvas(std::string name = "Canvas", int sortOrder = 0)
    {
        engine::GameObject& object = m_Scene.Spawn(std::move(name));
        object.AddComponent<engine::RectTransform>();
        auto& canvas = object.AddComponent<engine::Canvas>();
        canvas.sortOrder = sortOrder;
        return canvas;
    }

    // A rect under parent covering the given screen-space box of an unscaled overlay canvas (parent at the origin
    // of the screen, i.e. anchored at the canvas's lower-left corner).
    static engine::RectTransform& MakeRect(engine::GameObject& parent, std::string name, engine::Vector2 min,
                                           engine::Vector2 max)
    {
        engine::GameObject& object = parent.CreateChild(std::move(name));
        auto& rect = object.AddComponent<engine::RectTransform>();
        rect.SetAnchors(engine::Vector2(0.0f), engine::Vector2(0.0f));
        rect.SetPivot(engine::Vector2(0.0f));
        rect.SetAnchoredPosition(min);
        rect.SetSizeDelta(max - min);
        return rect;
    }

    static engine::Image& MakeImage(engine::GameObject& parent, std::string name, engine::Vector2 min,
                                    engine::Vector2 max)
    {
        return MakeRect(parent, std::move(name), min, max).Owner().AddComponent<engine::Image>();
    }

    // One frame of the pointer as the input layer reports it, handed to the UI system.
    void Pointer(engine::TouchPhase phase, engine::Vector2 position, int finger = 0)
    {
        engine::Touch touch;
        touch.fingerId = finger;
        touch.position = position;
        touch.phase = phase;
        const std::vector<engine::Touch> frame{touch};
        m_Ui->ProcessPointers(frame);
    }
    void Press(engine::Vector2 position) { Pointer(engine::TouchPhase::Began, position); }
    void MoveTo(engine::Vector2 position) { Pointer(engine::TouchPhase::Moved, position); }
    void Release(engine::Vector2 position) { Pointer(engine::TouchPhase::Ended, position); }
    void Tap(engine::Vector2 position)
    {
        Press(position);
        Release(position);
    }

private:
    TestScene m_Scene;
    engine::UISystem* m_Ui;
};

} // namespace tests
