#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/ui/TextMetrics.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class Texture;

/// Space around an element (margin: outside it, padding: between its edge and its content), in pixels.
struct GuiOffsets
{
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;

    [[nodiscard]] static GuiOffsets All(float each) { return GuiOffsets{each, each, each, each}; }
    [[nodiscard]] bool operator==(const GuiOffsets&) const = default;
};

/// How an immediate-mode element looks and takes its room. Plain values; copy one from the skin and change it.
struct GuiStyle
{
    int fontSize = 0; // pixels; 0 takes the skin's
    bool bold = false;
    bool wordWrap = false;
    bool stretchWidth = true; // takes the whole width of its row or column
    bool stretchHeight = false;
    GuiOffsets margin;
    GuiOffsets padding;
    float fixedWidth = 0.0f; // pixels; 0 sizes it by its content or the stretch
    float fixedHeight = 0.0f;
    Color textColor = Color::White();
    std::shared_ptr<Texture> background; // null: none

    [[nodiscard]] bool operator==(const GuiStyle&) const = default;
};

/// The styles the facade draws with when a call names none.
struct GuiSkin
{
    int fontSize = 16; // the default for styles with fontSize 0
    GuiStyle label;
    GuiStyle button;
    GuiStyle toggle;
    GuiStyle box;
    GuiStyle verticalScrollbar;
    GuiStyle verticalScrollbarThumb;
};

/// Size wishes for one element, over its style's.
struct GuiOptions
{
    float width = 0.0f; // pixels; 0 leaves it to the style
    float height = 0.0f;
};

enum class GuiCallKind : std::uint8_t
{
    Box,
    BeginArea,
    EndArea,
    BeginHorizontal,
    EndHorizontal,
    Button,
    Toggle,
    Label,
    BeginScrollView,
    EndScrollView,
};

/// One call of a pass, as the facade keeps it: what was asked for, where it went and with what look.
struct GuiCall
{
    GuiCallKind kind = GuiCallKind::Label;
    Rect rect; // screen pixels, origin at the bottom-left
    std::string text;
    GuiStyle style;
    Color contentColor;
    Color color;
    bool value = false; // a toggle's state after the call, a button's click
    Vector2 scrollPosition{0.0f}; // a scroll view's, as it was used
    std::shared_ptr<Texture> texture;
};

class ImmediateGui;

/// A component that draws with the immediate-mode facade: the UI system calls it once per pass, in the order the
/// drawers were added, while it is registered (components add themselves while enabled).
class IImmediateGuiDrawer
{
public:
    virtual ~IImmediateGuiDrawer() = default;
    virtual void OnImmediateGui(ImmediateGui& gui) = 0;
};

/// A pointer that came up in the frame, as the facade's buttons and toggles read it.
struct GuiRelease
{
    Vector2 pressPosition{0.0f};
    Vector2 releasePosition{0.0f};
};

/// The immediate-mode interface: drawers call it once per frame in the UI system's pass, and every call places one
/// element, top down in the current area or row (a horizontal group lays its elements side by side), and draws it.
/// Buttons and toggles answer whether a pointer that went down on them came up on them in this frame. Scroll views
/// keep their content's extent from the frame before, so the position they are handed is clamped to it. The calls
/// of the last pass are kept, which is what headless runs read; the renderer draws the same list. Rects are screen
/// pixels with the origin at the bottom-left; areas flow from their top edge downward.
class ImmediateGui final
{
public:
    Color contentColor = Color::White(); // the text's tint
    Color color = Color::White(); // the tint of everything drawn

    [[nodiscard]] GuiSkin& Skin() { return m_Skin; }

    // A 1 x 1 texture of the colour, for backgrounds.
    [[nodiscard]] static std::shared_ptr<Texture> SolidTexture(const Color& color);

    void Box(const Rect& rect, std::shared_ptr<Texture> texture);
    void BeginArea(const Rect& rect, const GuiStyle& style);
    void EndArea();
    void BeginHorizontal(const GuiStyle& style, GuiOptions options = {});
    void EndHorizontal();
    [[nodiscard]] bool Button(std::string_view text, const GuiStyle& style, GuiOptions options = {});
    [[nodiscard]] bool Toggle(bool value, std::string_view text, const GuiStyle& style, GuiOptions options = {});
    void Label(std::string_view text, const GuiStyle& style, GuiOptions options = {});
    // The scroll position to draw with (pixels scrolled down from the content's top, and right), clamped to the
    // content's extent as the frame before measured it.
    [[nodiscard]] Vector2 BeginScrollView(Vector2 position, GuiOptions options = {});
    void EndScrollView();

    // The pass, run by the UI system: the screen's size, the pointers that came up this frame, the metrics text is
    // measured with (kept until the pass ends).
    void BeginPass(const Vector2& screenSize, std::span<const GuiRelease> releases, const ITextMetrics& metrics);
    void EndPass();
    [[nodiscard]] std::span<const GuiCall> Calls() const { return m_Calls; }

private:
    struct Group
    {
        Rect area; // what the group may fill
        bool horizontal = false;
        float cursor = 0.0f; // used so far: downward from the top, or rightward from the left
        float extent = 0.0f; // across: the tallest element of a row, the widest of a column
        float scroll = 0.0f; // a scroll view's content offset
        std::size_t scrollIndex = 0;
        bool isScrollView = false;
    };

    [[nodiscard]] float FontSize(const GuiStyle& style) const;
    [[nodiscard]] Vector2 Measure(std::string_view text, const GuiStyle& style, float width) const;
    // The rect of the next element of the size wished for, moving the cursor on.
    [[nodiscard]] Rect Place(std::string_view text, const GuiStyle& style, const GuiOptions& options);
    [[nodiscard]] bool Clicked(const Rect& rect) const;
    // The top of the current group, where the next element of a column starts.
    [[nodiscard]] float NextTop(const Group& group) const;
    void Record(GuiCallKind kind, const Rect& rect, std::string_view text, const GuiStyle& style, bool value = false,
                Vector2 scroll = Vector2(0.0f), std::shared_ptr<Texture> texture = nullptr);

    GuiSkin m_Skin;
    std::vector<GuiCall> m_Calls;
    std::vector<Group> m_Groups;
    std::vector<GuiRelease> m_Releases;
    HeadlessTextMetrics m_HeadlessMetrics; // outside a pass
    const ITextMetrics* m_Metrics = &m_HeadlessMetrics;
    Vector2 m_Screen{0.0f};
    // Per scroll view, in call order: its content's height and its view's height at the last pass.
    std::vector<Vector2> m_ScrollExtents;
    std::vector<Vector2> m_NextScrollExtents;
};

} // namespace engine
