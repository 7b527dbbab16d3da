/*
 * Places elements with a stack of groups and records each as a GuiCall. BeginPass pushes a root
 * group covering the screen, the Begin calls push areas, rows and scroll views, and their End
 * calls pop them again. Buttons, toggles and labels go through Place, which sizes the element,
 * takes its rect at the top group's cursor and moves that cursor on, so call order is layout
 * order. Clicks are tested against the rect just placed, within the same call. Scroll extents are
 * the one piece of layout carried from pass to pass: written during one, read in the next.
 */
#include "engine/ui/ImmediateGui.h"

#include "engine/base/Log.h"
#include "engine/content/Texture.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine
{

// Each call makes a new texture holding one RGBA pixel, so a caller that uses it every frame does
// better to keep the result.
std::shared_ptr<Texture> ImmediateGui::SolidTexture(const Color& color)
{
    const Color32 bytes = ToColor32(color);
    return std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{bytes.r, bytes.g, bytes.b, bytes.a});
}

// The releases are copied, but the metrics are held by address and must outlive the pass.
// m_ScrollExtents is left alone here, because BeginScrollView still needs what the previous pass
// measured.
void ImmediateGui::BeginPass(const Vector2& screenSize, std::span<const GuiRelease> releases,
                             const ITextMetrics& metrics)
{
    m_Screen = screenSize;
    m_Releases.assign(releases.begin(), releases.end());
    m_Metrics = &metrics;
    m_Calls.clear();
    m_Groups.clear();
    m_NextScrollExtents.clear();
    m_Groups.push_back(Group{Rect{0.0f, 0.0f, screenSize.x, screenSize.y}});
}

void ImmediateGui::EndPass()
{
    // One group is the root that BeginPass pushed; anything above it was left open.
    if (m_Groups.size() > 1)
        ENGINE_LOG_WARNING("An immediate-mode pass ended with ", m_Groups.size() - 1,
                           " area, row or scroll view still open; each Begin needs its End");
    m_Groups.clear();
    // This pass's extents become the ones the next pass clamps against. A scroll view that was
    // never ended still has a content height of 0 here, so its position is clamped to 0 next time.
    m_ScrollExtents.swap(m_NextScrollExtents);
    // The pass's metrics may go away after this, so measuring falls back to the member that lives
    // as long as the gui.
    m_Metrics = &m_HeadlessMetrics;
}

// The style's size wins, then the skin's, and a skin size below 1 counts as 1, so text is never
// measured at size 0.
float ImmediateGui::FontSize(const GuiStyle& style) const
{
    return static_cast<float>(style.fontSize > 0 ? style.fontSize : std::max(m_Skin.fontSize, 1));
}

Vector2 ImmediateGui::Measure(std::string_view text, const GuiStyle& style, float width) const
{
    std::vector<StyledCharacter> characters;
    // The first false leaves tags unread, so markup in the text is measured as plain characters.
    ParseRichText(text, RichTextDefaults{FontSize(style), style.textColor, style.bold, false}, false, characters);
    TextLayout layout;
    layout.Build(characters, *m_Metrics, FontSize(style), style.wordWrap, width);
    return Vector2(layout.width, layout.height);
}

// Y grows upward, so a column's used length is subtracted and the scroll is added. In an area from
// y 0 to 600 with cursor 38, the next element starts at 562; scrolled down by 50, it starts at
// 612. A row's cursor runs sideways and leaves the top as it is.
float ImmediateGui::NextTop(const Group& group) const
{
    return group.area.y + group.area.height - (group.horizontal ? 0.0f : group.cursor) + group.scroll;
}

Rect ImmediateGui::Place(std::string_view text, const GuiStyle& style, const GuiOptions& options)
{
    // Outside a pass there is no root group, so one is made from the last known screen size.
    if (m_Groups.empty())
        m_Groups.push_back(Group{Rect{0.0f, 0.0f, m_Screen.x, m_Screen.y}});
    Group& group = m_Groups.back();
    const float paddingX = style.padding.left + style.padding.right;
    const float paddingY = style.padding.top + style.padding.bottom;
    const float marginX = style.margin.left + style.margin.right;
    const float marginY = style.margin.top + style.margin.bottom;

    // The call's wish beats the style's fixed size, and 0 or less counts as unset for both.
    float width = options.width > 0.0f ? options.width : style.fixedWidth;
    if (width <= 0.0f)
    {
        // Only a column stretches an element across. In a row the first stretched element would
        // leave no room for those beside it, so rows size by content.
        if (!group.horizontal && style.stretchWidth)
            width = std::max(group.area.width - marginX, 0.0f);
        else
            width = Measure(text, style, 0.0f).x + paddingX;
    }
    // Width has to be settled first, because wrapped text gets its height from the width left
    // inside the padding.
    float height = options.height > 0.0f ? options.height : style.fixedHeight;
    if (height <= 0.0f)
    {
        if (group.horizontal && (style.stretchHeight || group.area.height > 0.0f))
            height = std::max(group.area.height - marginY, 0.0f);
        else
            height = Measure(text, style, std::max(width - paddingX, 0.0f)).y + paddingY;
    }

    Rect rect;
    if (group.horizontal)
    {
        // With area x 10, cursor 0, side margins of 2 and width 50, the element sits at 12 and the
        // cursor moves to 54, so a like neighbour lands at 66. Neighbouring margins add up; they
        // don't collapse.
        rect.x = group.area.x + group.cursor + style.margin.left;
        rect.y = NextTop(group) - style.margin.top - height;
        group.cursor += marginX + width;
        group.extent = std::max(group.extent, marginY + height);
    }
    else
    {
        rect.x = group.area.x + style.margin.left;
        rect.y = NextTop(group) - style.margin.top - height;
        group.cursor += marginY + height;
        group.extent = std::max(group.extent, marginX + width);
    }
    rect.width = width;
    rect.height = height;
    return rect;
}

// Needs the groups as they were when the rect was placed, so it must run before the enclosing
// scroll view is ended.
bool ImmediateGui::Clicked(const Rect& rect) const
{
    for (const GuiRelease& release : m_Releases)
    {
        // Press and release must both be inside, so sliding onto or off the element is no click.
        if (!rect.Contains(release.pressPosition) || !rect.Contains(release.releasePosition))
            continue;
        // Inside a scroll view only what shows can be pressed.
        bool shown = true;
        // Every open group is checked, so in nested scroll views the release has to lie inside all
        // of them.
        for (const Group& group : m_Groups)
        {
            if (group.isScrollView && !group.area.Contains(release.releasePosition))
                shown = false;
        }
        if (shown)
            return true;
    }
    return false;
}

// The text is copied because the view may not outlive the call. The tints are taken as they stand
// now, so changing them later affects only later calls.
void ImmediateGui::Record(GuiCallKind kind, const Rect& rect, std::string_view text, const GuiStyle& style,
                          bool value, Vector2 scroll, std::shared_ptr<Texture> texture)
{
    GuiCall call;
    call.kind = kind;
    call.rect = rect;
    call.text = std::string(text);
    call.style = style;
    call.contentColor = contentColor;
    call.color = color;
    call.value = value;
    call.scrollPosition = scroll;
    call.texture = std::move(texture);
    m_Calls.push_back(std::move(call));
}

// Takes its rect as given and moves no cursor, so a box uses up no room in the current group.
void ImmediateGui::Box(const Rect& rect, std::shared_ptr<Texture> texture)
{
    Record(GuiCallKind::Box, rect, {}, m_Skin.box, false, Vector2(0.0f), std::move(texture));
}

void ImmediateGui::BeginArea(const Rect& rect, const GuiStyle& style)
{
    Record(GuiCallKind::BeginArea, rect, {}, style);
    // The bottom padding lifts y because the origin is at the bottom. The rect is in screen
    // pixels, whatever group is open, and the parent's cursor stays put.
    const Rect inner{rect.x + style.padding.left, rect.y + style.padding.bottom,
                     std::max(rect.width - style.padding.left - style.padding.right, 0.0f),
                     std::max(rect.height - style.padding.top - style.padding.bottom, 0.0f)};
    m_Groups.push_back(Group{inner});
}

void ImmediateGui::EndArea()
{
    if (m_Groups.size() <= 1)
    {
        ENGINE_LOG_WARNING("EndArea without its BeginArea in an immediate-mode pass");
        return;
    }
    m_Groups.pop_back();
    Record(GuiCallKind::EndArea, Rect{}, {}, GuiStyle{});
}

void ImmediateGui::BeginHorizontal(const GuiStyle& style, GuiOptions options)
{
    GuiStyle row = style;
    row.stretchWidth = true;
    const float height = options.height > 0.0f ? options.height : style.fixedHeight;
    // The row's height is what it was given, else it is laid out as its elements come: Place sizes them by content.
    GuiOptions placed = options;
    placed.height = height > 0.0f ? height : 0.0f;
    Group& parent = m_Groups.empty() ? m_Groups.emplace_back(Group{Rect{0.0f, 0.0f, m_Screen.x, m_Screen.y}})
                                     : m_Groups.back();
    const float top = NextTop(parent) - style.margin.top;
    const float width = parent.horizontal ? 0.0f : std::max(parent.area.width - style.margin.left - style.margin.right, 0.0f);
    const float x = parent.area.x + (parent.horizontal ? parent.cursor : 0.0f) + style.margin.left;
    Group group;
    group.horizontal = true;
    // With no height given this is a flat line at the row's top, so NextTop still returns that top
    // and the elements hang below it.
    group.area = Rect{x, top - placed.height, width, placed.height};
    // The parent's scroll is already in top through NextTop; keeping it here as well would shift
    // the row twice.
    group.scroll = 0.0f;
    Record(GuiCallKind::BeginHorizontal, group.area, {}, row);
    // Pushing may reallocate m_Groups and invalidate parent, so it comes after parent's last use.
    m_Groups.push_back(group);
}

void ImmediateGui::EndHorizontal()
{
    if (m_Groups.size() <= 1 || !m_Groups.back().horizontal)
    {
        ENGINE_LOG_WARNING("EndHorizontal without its BeginHorizontal in an immediate-mode pass");
        return;
    }
    const Group row = m_Groups.back();
    m_Groups.pop_back();
    Group& parent = m_Groups.back();
    // A row without a given height is as tall as its tallest element, margins included, which is
    // known only now. That is why the parent's cursor moves here and not in BeginHorizontal.
    const float height = row.area.height > 0.0f ? row.area.height : row.extent;
    if (parent.horizontal)
    {
        parent.cursor += row.cursor;
        parent.extent = std::max(parent.extent, height);
    }
    else
    {
        parent.cursor += height;
        parent.extent = std::max(parent.extent, row.cursor);
    }
    // Measured down from the row's top: a flat row at 500 whose tallest element took 38 is
    // recorded at y 462 with height 38.
    Record(GuiCallKind::EndHorizontal, Rect{row.area.x, row.area.y + row.area.height - height, row.area.width, height},
           {}, GuiStyle{});
}

bool ImmediateGui::Button(std::string_view text, const GuiStyle& style, GuiOptions options)
{
    const Rect rect = Place(text, style, options);
    const bool clicked = Clicked(rect);
    Record(GuiCallKind::Button, rect, text, style, clicked);
    return clicked;
}

bool ImmediateGui::Toggle(bool value, std::string_view text, const GuiStyle& style, GuiOptions options)
{
    const Rect rect = Place(text, style, options);
    // The caller keeps the state and must pass the result back next time. Several clicks in one
    // pass still flip it once.
    const bool result = Clicked(rect) ? !value : value;
    Record(GuiCallKind::Toggle, rect, text, style, result);
    return result;
}

void ImmediateGui::Label(std::string_view text, const GuiStyle& style, GuiOptions options)
{
    const Rect rect = Place(text, style, options);
    Record(GuiCallKind::Label, rect, text, style);
}

Vector2 ImmediateGui::BeginScrollView(Vector2 position, GuiOptions options)
{
    if (m_Groups.empty())
        m_Groups.push_back(Group{Rect{0.0f, 0.0f, m_Screen.x, m_Screen.y}});
    Group& parent = m_Groups.back();
    const float top = NextTop(parent);
    const float bottom = parent.area.y;
    // Without a wish the view takes what is left of the parent below its cursor, never less than
    // 0.
    const float height = options.height > 0.0f ? options.height : std::max(top - bottom, 0.0f);
    const float width = options.width > 0.0f ? options.width : parent.area.width;
    const Rect view{parent.area.x, top - height, width, height};
    if (parent.horizontal)
        parent.cursor += width;
    else
        parent.cursor += height;

    // Views are matched to the previous pass by call order alone, so one that is added or skipped
    // makes those after it read another view's extent for a pass.
    const std::size_t index = m_NextScrollExtents.size();
    m_NextScrollExtents.emplace_back(0.0f, height);
    // Clamped to what the content measured last time; a view met for the first time keeps what it was given.
    if (index < m_ScrollExtents.size())
    {
        // Content of 900 in a view of 300 hides 600, so a position of 700 comes back as 600.
        // Content shorter than the view gives 0.
        const float hidden = std::max(m_ScrollExtents[index].x - m_ScrollExtents[index].y, 0.0f);
        position.y = std::isnan(position.y) ? 0.0f : Clamp(position.y, 0.0f, hidden);
    }
    position.x = 0.0f; // content is laid out as wide as the view: nothing to scroll sideways
    Record(GuiCallKind::BeginScrollView, view, {}, m_Skin.verticalScrollbar, false, position);

    Group group;
    group.area = view;
    group.scroll = position.y;
    group.isScrollView = true;
    group.scrollIndex = index;
    m_Groups.push_back(group);
    return position;
}

void ImmediateGui::EndScrollView()
{
    if (m_Groups.size() <= 1 || !m_Groups.back().isScrollView)
    {
        ENGINE_LOG_WARNING("EndScrollView without its BeginScrollView in an immediate-mode pass");
        return;
    }
    const Group view = m_Groups.back();
    m_Groups.pop_back();
    // The cursor holds the content's full height with margins and without the scroll, so the
    // measure is the same wherever the view is scrolled.
    m_NextScrollExtents[view.scrollIndex].x = view.cursor;
    Record(GuiCallKind::EndScrollView, view.area, {}, m_Skin.verticalScrollbarThumb, false, Vector2(0.0f, view.scroll));
}

} // namespace engine
