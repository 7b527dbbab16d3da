#pragma once

#include "core/BaseModule.h"

#include "engine/base/BoundedHistory.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zentu
{

// Notes, every frame, the control the player has just released a press on and the window it belongs to, keeping
// the most recent clicks for diagnosis; tracked buttons (GUIEventButtonClick) log their clicks through it. A module
// of the core scene, listed after the others; nothing in the game reads its history.
class GUIEventTrackingModule final : public BaseModule
{
    ENGINE_TYPE(GUIEventTrackingModule)

public:
    // The clicks kept: the oldest goes when a new one comes past this many, so a long run does not grow without end.
    static constexpr std::size_t MaxClicks = 500;

    // One click: the name of the object pressed and the name of its window's object.
    struct ClickInfo
    {
        std::string buttonName;
        std::string guiName;

        // "<BUTTON> in <WINDOW>", both names upper-cased.
        [[nodiscard]] std::string getInfo() const;
    };

    // When the primary pointer came up in this frame on a selected object inside a window, notes the click.
    void DoUpdate() override;

    // One line "<n>. <info>\n" per click kept, oldest first, numbered from 1; empty without clicks.
    [[nodiscard]] std::string GetHistory() const;
    void ClearHistory();
    [[nodiscard]] const engine::BoundedHistory<ClickInfo>& Clicks() const { return m_Clicks; }

    // Logs the click of a tracked button; the history is not touched.
    void TrackButtonClick(std::string_view button, std::string_view gui);

private:
    void SaveClick(std::string_view button, std::string_view gui);

    engine::BoundedHistory<ClickInfo> m_Clicks{MaxClicks};
};

} // namespace zentu
