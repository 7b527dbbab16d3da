/*
 * Gathers interface meshes and quads into scratch buffers, works out which can share a draw call
 * without changing what covers what, and writes the result as vertices, indices and batches.
 * Collect and AppendImmediate follow one path: Reset empties the scratch, items are added (through
 * Walk and AddGraphic, or AddQuads), AssignDepths sorts and ranks them, and Emit copies them out.
 * Items name their key, layer and geometry by index, so those indices hold only until the next
 * Reset. Collect clears the list and AppendImmediate adds to it, so for one shared list Collect
 * has to run first.
 */
#include "engine/ui/UiBatcher.h"

#include "engine/object/GameObject.h"
#include "engine/object/LayerMask.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

namespace engine
{

namespace
{

// The overlap grid's cells, in pixels: small enough that a graphic meets few others, large enough that few cells
// hold each.
constexpr float CellPixels = 128.0f;

// The comparisons are strict, so rects that merely touch do not overlap: spans 0 to 100 and 100 to
// 200 are apart. Tiles laid edge to edge can therefore keep the same depth.
[[nodiscard]] bool Overlap(const Rect& a, const Rect& b)
{
    return a.XMin() < b.XMax() && b.XMin() < a.XMax() && a.YMin() < b.YMax() && b.YMin() < a.YMax();
}

// No first rect means no clip yet, so the result is the second one whole. Rects that lie apart
// give a size of zero, never a negative one: 0 to 100 against 150 to 200 gives x 150 and width
// max(-50, 0) = 0. AddGraphic and AddQuads read such a clip as "nothing shows".
[[nodiscard]] std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b)
{
    if (!a)
        return b;
    const float x0 = std::max(a->XMin(), b.XMin());
    const float y0 = std::max(a->YMin(), b.YMin());
    const float x1 = std::min(a->XMax(), b.XMax());
    const float y1 = std::min(a->YMax(), b.YMax());
    return Rect{x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

// Compares the floats exactly. Graphics below the same mask are handed the very same rect, so they
// match; clips that differ by a fraction of a pixel stay in separate batches.
[[nodiscard]] bool SameClip(const std::optional<Rect>& a, const std::optional<Rect>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height);
}

[[nodiscard]] Color Times(const Color& a, const Color& b)
{
    return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The immediate-mode elements that draw something of their own.
[[nodiscard]] bool Draws(GuiCallKind kind)
{
    return kind == GuiCallKind::Box || kind == GuiCallKind::Button || kind == GuiCallKind::Toggle ||
           kind == GuiCallKind::Label;
}

// A graphic without a material, a material without a shader and a shader of any other name all end
// as Default. Only the exact shader name selects the greyscale kind.
[[nodiscard]] UiMaterialKind MaterialOf(const Graphic& graphic)
{
    const Material* material = graphic.material.get();
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    return shader != nullptr && shader->ShaderName() == "UI/Greyscale" ? UiMaterialKind::Greyscale
                                                                       : UiMaterialKind::Default;
}

} // namespace

// Only the screen-space camera mode looks at worldCamera; a camera left set on a canvas of another
// mode has no effect. Collect compares the result with its own camera, so a canvas belongs to one
// pass only.
const Camera* UiBatcher::PassCamera(const Canvas& rootCanvas)
{
    return rootCanvas.renderMode == CanvasRenderMode::ScreenSpaceCamera ? rootCanvas.worldCamera.Get() : nullptr;
}

// Without a camera, world x and y are taken as pixels as they stand. Depth is dropped either way,
// since the order comes from layers and sequence, not from z.
Vector2 UiBatcher::ToScreen(const Vector3& world) const
{
    if (m_Camera == nullptr)
        return Vector2(world.x, world.y);
    const Vector3 screen = m_Camera->WorldToScreenPoint(world);
    return Vector2(screen.x, screen.y);
}

// Gives equal keys the same index, so AssignDepths and the sort in Emit can compare plain numbers.
// The search is linear, and a new key is added at the end, which numbers keys by first use.
std::uint32_t UiBatcher::KeyOf(const Key& key)
{
    for (std::uint32_t i = 0; i < m_Keys.size(); ++i)
    {
        const Key& each = m_Keys[i];
        if (each.texture == key.texture && each.material == key.material && SameClip(each.clip, key.clip))
            return i;
    }
    m_Keys.push_back(key);
    return static_cast<std::uint32_t>(m_Keys.size() - 1);
}

// Makes one layer per matching root canvas, walks the layers to collect items, then ranks and
// emits them. When nothing is collected, the list is left cleared.
void UiBatcher::Collect(std::span<const RootCanvas> canvases, const Camera* camera, Vector2 screenSize,
                        bool drawText, UiDrawList& list)
{
    list.Clear();
    Reset(screenSize);
    // Has to follow Reset, which sets the camera back to null; ToScreen reads it during the walk.
    m_Camera = camera;
    m_DrawText = drawText;

    for (const RootCanvas& entry : canvases)
    {
        Canvas& canvas = *entry.canvas;
        if (!canvas.IsRoot() || !canvas.IsShown() || PassCamera(canvas) != camera)
            continue;
        // A camera draws the canvases on the layers it sees, as it does the rest of the world.
        if (camera != nullptr && !MaskHasLayer(camera->cullingMask, canvas.Owner().Layer()))
            continue;
        m_Layers.push_back(Layer{&canvas.Owner(), canvas.sortOrder, entry.order,
                                 static_cast<std::uint32_t>(m_Layers.size()), 1.0f, std::nullopt});
    }
    // Nested canvases that sort on their own join the list as they are met.
    for (std::uint32_t layer = 0; layer < m_Layers.size(); ++layer)
    {
        // Sequence numbers need to be ordered only within a layer, because AssignDepths compares
        // the layers first.
        m_Sequence = 0;
        // A copy, not a reference: Walk may append to m_Layers, and the reallocation would leave a
        // reference dangling. The loop also reads the size afresh on each turn, so layers added on
        // the way are walked too.
        const Layer current = m_Layers[layer];
        Walk(*current.root, layer, current.alpha, current.clip, true);
    }
    if (m_Items.empty())
        return;

    AssignDepths();
    Emit(list);
}

void UiBatcher::Reset(Vector2 screenSize)
{
    m_Camera = nullptr;
    m_ScreenSize = screenSize;
    m_Layers.clear();
    m_Keys.clear();
    m_Items.clear();
    m_Vertices.clear();
    m_Indices.clear();
}

// Expects m_Items in draw order with depths set, as AssignDepths leaves them.
void UiBatcher::Emit(UiDrawList& list)
{
    // Drawn by depth; within a depth no two batches overlap, so each batch's graphics go together.
    m_Order.resize(m_Items.size());
    for (std::uint32_t i = 0; i < m_Order.size(); ++i)
        m_Order[i] = i;
    std::ranges::sort(m_Order, [this](std::uint32_t a, std::uint32_t b) {
        const Item& x = m_Items[a];
        const Item& y = m_Items[b];
        // Sorting by key within a depth brings the items of one batch together. The index comes
        // last because items of the same key may overlap at the same depth, and the lower index
        // was drawn first.
        return std::tie(x.depth, x.key, a) < std::tie(y.depth, y.key, b);
    });

    list.vertices.reserve(list.vertices.size() + m_Vertices.size());
    list.indices.reserve(list.indices.size() + m_Indices.size());
    for (const std::uint32_t index : m_Order)
    {
        const Item& item = m_Items[index];
        const auto base = static_cast<std::uint32_t>(list.vertices.size());
        list.vertices.insert(list.vertices.end(), m_Vertices.begin() + item.firstVertex,
                             m_Vertices.begin() + item.firstVertex + item.vertexCount);
        const auto firstIndex = static_cast<std::uint32_t>(list.indices.size());
        // Stored indices count from the item's own first vertex, so they are moved to where its
        // vertices landed in the list: with base 8, a stored 2 becomes 10.
        for (std::uint32_t i = 0; i < item.indexCount; ++i)
            list.indices.push_back(base + m_Indices[item.firstIndex + i]);
        const Key& key = m_Keys[item.key];
        if (!list.batches.empty())
        {
            UiDrawBatch& last = list.batches.back();
            // Indices are appended without gaps, so extending the last batch takes only a larger
            // count. The last batch can be one the list held before this call, so immediate-mode
            // items may join a batch left by Collect.
            if (last.texture == key.texture && last.material == key.material && SameClip(last.clip, key.clip))
            {
                last.indexCount += item.indexCount;
                continue;
            }
        }
        list.batches.push_back(UiDrawBatch{key.texture, key.material, key.clip, firstIndex, item.indexCount});
    }
}

// Visits an object in three passes: its components for canvas, group and mask settings, then its
// graphics, then its children. Settings are gathered first so that a mask or group also affects
// graphics listed before it on the same object. Alpha and clip are passed by value, so changes
// reach the subtree but not the siblings. An inactive object ends the walk for everything below
// it.
void UiBatcher::Walk(GameObject& object, std::uint32_t layer, float alpha, std::optional<Rect> clip, bool isLayerRoot)
{
    if (!object.ActiveSelf())
        return;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i)
    {
        Component& component = object.ComponentAt(i);
        if (auto* canvas = dynamic_cast<Canvas*>(&component))
        {
            if (!canvas->Enabled())
                return; // a hidden canvas hides everything it holds
            // The layer's own walk starts at this same object with isLayerRoot set. Without that
            // test it would queue itself again each time, and the loop in Collect would never end.
            if (!isLayerRoot && canvas->overrideSorting)
            {
                // Drawn at its own sort order, after the canvases of lower ones: a layer of its own.
                const std::uint64_t rootOrder = m_Layers[layer].canvasOrder;
                m_Layers.push_back(Layer{&object, canvas->sortOrder, rootOrder,
                                         static_cast<std::uint32_t>(m_Layers.size()), alpha, clip});
                // Leaves the whole subtree to the walk of its new layer, so nothing in it is
                // collected twice.
                return;
            }
        }
        else if (auto* group = dynamic_cast<CanvasGroup*>(&component); group != nullptr && group->Enabled())
            alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
        else if (dynamic_cast<RectMask*>(&component) != nullptr && component.Enabled())
        {
            if (const RectTransform* rect = object.GetTransform().Rect())
            {
                // The clip is the upright box around the four corners on the screen, so a rotated
                // mask cuts to that box and not to its slanted edges. Nested masks can only make
                // the clip smaller.
                const std::array<Vector3, 4> corners = rect->WorldCorners();
                Vector2 low(std::numeric_limits<float>::max());
                Vector2 high(std::numeric_limits<float>::lowest());
                for (const Vector3& corner : corners)
                {
                    const Vector2 at = ToScreen(corner);
                    low = glm::min(low, at);
                    high = glm::max(high, at);
                }
                clip = Intersect(clip, Rect::FromMinMax(low, high));
            }
        }
    }
    if (alpha > 0.0f)
    {
        for (std::size_t i = 0; i < object.ComponentCount(); ++i)
        {
            auto* graphic = dynamic_cast<Graphic*>(&object.ComponentAt(i));
            if (graphic == nullptr || !graphic->Enabled())
                continue;
            if (!m_DrawText && dynamic_cast<Label*>(graphic) != nullptr)
                continue;
            AddGraphic(*graphic, layer, alpha, clip);
        }
    }
    // A group at alpha 0 hides its subtree, unless a group below ignores it.
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        Walk(object.Child(i), layer, alpha, clip, false);
}

// Turns one mesh into an item with its vertices on the screen. An empty mesh, or a clip without
// area, adds nothing and uses up no sequence number.
void UiBatcher::AddGraphic(Graphic& graphic, std::uint32_t layer, float alpha, const std::optional<Rect>& clip)
{
    const VertexHelper& mesh = graphic.Mesh();
    if (mesh.VertexCount() == 0 || mesh.Indices().empty())
        return;
    if (clip && (clip->width <= 0.0f || clip->height <= 0.0f))
        return;
    const Matrix4 toWorld = graphic.Owner().GetTransform().LocalToWorldMatrix();
    const auto firstVertex = static_cast<std::uint32_t>(m_Vertices.size());
    Vector2 low(std::numeric_limits<float>::max());
    Vector2 high(std::numeric_limits<float>::lowest());
    for (const UIVertex& vertex : mesh.Vertices())
    {
        const Vector2 at = ToScreen(Vector3(toWorld * Vector4(vertex.position, 1.0f)));
        low = glm::min(low, at);
        high = glm::max(high, at);
        Color32 color = vertex.color;
        // Nested groups may multiply to more than 1, hence the cap: a vertex alpha of 200 at group
        // alpha 2 would be 400 and wrap to 144 in eight bits. At 0.5 it becomes 100.
        color.a = static_cast<std::uint8_t>(std::lround(static_cast<float>(color.a) * std::min(alpha, 1.0f)));
        m_Vertices.push_back(UiDrawVertex{at, color, vertex.uv});
    }
    Rect bounds = Rect::FromMinMax(low, high);
    // Only the visible part counts as bounds, so parts hidden by a mask do not force other
    // graphics into later batches.
    if (clip)
        bounds = *Intersect(clip, bounds);
    const Rect screen{0.0f, 0.0f, m_ScreenSize.x, m_ScreenSize.y};
    if (!Overlap(bounds, screen))
    {
        // Takes back the vertices just added. The indices are appended further down, so there are
        // none to remove yet.
        m_Vertices.resize(firstVertex);
        return;
    }
    const auto firstIndex = static_cast<std::uint32_t>(m_Indices.size());
    m_Indices.insert(m_Indices.end(), mesh.Indices().begin(), mesh.Indices().end());
    Item item;
    item.key = KeyOf(Key{graphic.MainTexture(), MaterialOf(graphic), clip});
    item.bounds = bounds;
    item.firstVertex = firstVertex;
    item.vertexCount = static_cast<std::uint32_t>(mesh.VertexCount());
    item.firstIndex = firstIndex;
    item.indexCount = static_cast<std::uint32_t>(mesh.Indices().size());
    item.layer = layer;
    item.sequence = m_Sequence++;
    m_Items.push_back(item);
}

// Puts m_Items in draw order, then gives each item the lowest depth that keeps it above what it
// covers. Two buttons side by side on one atlas get depth 0 and their labels, sharing one font,
// depth 1: two batches instead of four.
void UiBatcher::AssignDepths()
{
    // The items in the order they must appear to be drawn: layers by sort order, then as they were met.
    m_Order.resize(m_Items.size());
    for (std::uint32_t i = 0; i < m_Order.size(); ++i)
        m_Order[i] = i;
    std::ranges::sort(m_Order, [this](std::uint32_t a, std::uint32_t b) {
        const Layer& x = m_Layers[m_Items[a].layer];
        const Layer& y = m_Layers[m_Items[b].layer];
        // A nested layer carries the enabling order of its root, so at equal sort orders it comes
        // before a root enabled later. Against its own root, found decides: the nested layer was
        // met later and is drawn on top.
        return std::tie(x.sortOrder, x.canvasOrder, x.found, m_Items[a].sequence) <
               std::tie(y.sortOrder, y.canvasOrder, y.found, m_Items[b].sequence);
    });
    std::vector<Item> ordered;
    ordered.reserve(m_Items.size());
    for (const std::uint32_t index : m_Order)
        ordered.push_back(m_Items[index]);
    // From here on an item's index is its place in the draw order. The depth loop relies on it,
    // and so does the tie-break in Emit.
    m_Items.swap(ordered);

    // A graphic comes after everything drawn before it that it overlaps: in the same batch as one of its own key,
    // in a later one than any other. Depth counts the batches it must follow.
    m_CellColumns = std::max(1, static_cast<int>(std::ceil(m_ScreenSize.x / CellPixels)));
    // A screen 1080 pixels high gives ceil(8.44) = 9 rows. At least one row and column are kept,
    // since the clamp in cellOf needs count - 1 to be no less than 0.
    m_CellRows = std::max(1, static_cast<int>(std::ceil(m_ScreenSize.y / CellPixels)));
    m_Cells.resize(static_cast<std::size_t>(m_CellColumns) * static_cast<std::size_t>(m_CellRows));
    for (auto& cell : m_Cells)
        cell.clear();
    // The starting stamp is a value no item index reaches, so no item looks already tested.
    m_Stamps.assign(m_Items.size(), std::numeric_limits<std::uint32_t>::max());
    const auto cellOf = [](float at, int count) {
        // What lies beyond the screen falls into the edge cells: -50 goes to cell 0, and 300 to
        // cell 2. Clamping keeps the order of positions, so two overlapping items still share at
        // least one cell.
        return std::clamp(static_cast<int>(std::floor(at / CellPixels)), 0, count - 1);
    };
    for (std::uint32_t i = 0; i < m_Items.size(); ++i)
    {
        Item& item = m_Items[i];
        const int x0 = cellOf(item.bounds.XMin(), m_CellColumns);
        const int x1 = cellOf(item.bounds.XMax(), m_CellColumns);
        const int y0 = cellOf(item.bounds.YMin(), m_CellRows);
        const int y1 = cellOf(item.bounds.YMax(), m_CellRows);
        int depth = 0;
        for (int y = y0; y <= y1; ++y)
        {
            for (int x = x0; x <= x1; ++x)
            {
                for (const std::uint32_t other : m_Cells[static_cast<std::size_t>(y * m_CellColumns + x)])
                {
                    // Two large items can share many cells; the stamp skips every meeting after
                    // the first.
                    if (m_Stamps[other] == i)
                        continue;
                    m_Stamps[other] = i;
                    const Item& earlier = m_Items[other];
                    if (!Overlap(earlier.bounds, item.bounds))
                        continue;
                    // With an overlapped item of the same key at depth 0 and one of another key at
                    // depth 2, the result is max(0, 3) = 3.
                    depth = std::max(depth, earlier.key == item.key ? earlier.depth : earlier.depth + 1);
                }
            }
        }
        item.depth = depth;
        // The item enters the grid only after its own search, so the cells hold earlier items only
        // and it never meets itself.
        for (int y = y0; y <= y1; ++y)
        {
            for (int x = x0; x <= x1; ++x)
                m_Cells[static_cast<std::size_t>(y * m_CellColumns + x)].push_back(i);
        }
    }
}

// Goes through the calls in order, keeping a stack of scroll clips, and adds for each drawing call
// up to three items: background, toggle bar, text. That order puts the text on top. The list is
// left as it was when no item remains.
void UiBatcher::AppendImmediate(std::span<const GuiCall> calls, const ITextMetrics& metrics, float defaultFontSize,
                                Vector2 screenSize, bool drawText, UiDrawList& list)
{
    Reset(screenSize);
    m_Sequence = 0;
    // One default layer, since AssignDepths looks up a layer for every item; with a single layer
    // the sequence alone decides the order.
    m_Layers.push_back(Layer{});
    // The scroll views open at each call, their clips nested.
    std::vector<std::optional<Rect>> clips{std::nullopt};
    const UiTexture glyphs{nullptr, metrics.Glyphs()};
    for (const GuiCall& call : calls)
    {
        if (call.kind == GuiCallKind::BeginScrollView)
        {
            clips.push_back(Intersect(clips.back(), call.rect));
            continue;
        }
        if (call.kind == GuiCallKind::EndScrollView)
        {
            // The bottom entry, which stands for no clip, is never popped, so a surplus end call
            // is ignored and clips.back() stays valid.
            if (clips.size() > 1)
                clips.pop_back();
            continue;
        }
        if (!Draws(call.kind))
            continue;
        const std::optional<Rect>& clip = clips.back();
        const GuiStyle& style = call.style;

        const Texture* background = call.kind == GuiCallKind::Box && call.texture ? call.texture.get()
                                                                                  : style.background.get();
        if (background != nullptr)
        {
            const TextQuad quad{call.rect, Rect{0.0f, 0.0f, 1.0f, 1.0f}, ToColor32(call.color)};
            AddQuads(std::span(&quad, 1), UiTexture{background, nullptr}, clip);
        }

        const Color textColor = Times(Times(style.textColor, call.contentColor), call.color);
        // y grows upwards, so the bottom padding moves the origin: a rect at y 10, 30 high, with 4
        // below and 6 above gives content at y 14, 20 high. Padding larger than the rect leaves a
        // size of 0.
        const Rect content{call.rect.x + style.padding.left, call.rect.y + style.padding.bottom,
                           std::max(call.rect.width - style.padding.left - style.padding.right, 0.0f),
                           std::max(call.rect.height - style.padding.top - style.padding.bottom, 0.0f)};
        const float size = style.fontSize > 0 ? static_cast<float>(style.fontSize) : std::max(defaultFontSize, 1.0f);
        if (call.kind == GuiCallKind::Toggle && call.value)
        {
            // On: a bar along the rect's bottom edge in the text's colour.
            const float thickness = std::min(std::max(std::round(size / 8.0f), 2.0f), call.rect.height);
            // The thickness is an eighth of the font size, at least 2 pixels and at most the
            // rect's height: size 14 gives 2, size 40 gives 5.
            const TextQuad bar{Rect{call.rect.x, call.rect.y, call.rect.width, thickness}, Rect{}, ToColor32(textColor)};
            AddQuads(std::span(&bar, 1), UiTexture{}, clip);
        }

        if (!drawText || call.text.empty() || call.kind == GuiCallKind::Box)
            continue;
        ParseRichText(call.text, RichTextDefaults{size, textColor, style.bold, false}, false, m_Characters);
        m_Layout.Build(m_Characters, metrics, size, style.wordWrap, content.width);
        // A button's text is centred in it; the others' start at the top-left.
        const bool centred = call.kind == GuiCallKind::Button;
        // With content from y 14 to 34 and text 12 high, a button's text starts at 34 - 4 = 30,
        // the others' at 34. Text taller than the content makes the offset negative, so a button's
        // sticks out equally above and below.
        const float top = content.y + content.height - (centred ? (content.height - m_Layout.height) * 0.5f : 0.0f);
        m_Quads.clear();
        for (const TextLine& line : m_Layout.lines)
        {
            const float left = content.x + (centred ? (content.width - line.width) * 0.5f : 0.0f);
            AppendLineQuads(m_Layout, line, Vector2(left, top - line.top), metrics, 1.0f, m_Quads);
        }
        AddQuads(m_Quads, glyphs, clip);
    }
    if (m_Items.empty())
        return;
    AssignDepths();
    Emit(list);
}

// All quads of a run share one item and one bounding box, so a whole text is ranked as a unit,
// gaps between its glyphs included.
void UiBatcher::AddQuads(std::span<const TextQuad> quads, const UiTexture& texture, const std::optional<Rect>& clip)
{
    if (quads.empty() || (clip && (clip->width <= 0.0f || clip->height <= 0.0f)))
        return;
    const auto firstVertex = static_cast<std::uint32_t>(m_Vertices.size());
    const auto firstIndex = static_cast<std::uint32_t>(m_Indices.size());
    Vector2 low(std::numeric_limits<float>::max());
    Vector2 high(std::numeric_limits<float>::lowest());
    for (const TextQuad& quad : quads)
    {
        // Counted from the run's first vertex, as Emit expects: the second quad has base 4 and the
        // indices 4, 5, 6 and 4, 6, 7.
        const auto base = static_cast<std::uint32_t>(m_Vertices.size()) - firstVertex;
        const Rect& r = quad.rect;
        const Rect& uv = quad.uv;
        m_Vertices.push_back(UiDrawVertex{Vector2(r.x, r.y), quad.color, Vector2(uv.x, uv.y)});
        m_Vertices.push_back(UiDrawVertex{Vector2(r.x, r.y + r.height), quad.color, Vector2(uv.x, uv.y + uv.height)});
        m_Vertices.push_back(UiDrawVertex{Vector2(r.x + r.width, r.y + r.height), quad.color,
                                          Vector2(uv.x + uv.width, uv.y + uv.height)});
        m_Vertices.push_back(
            UiDrawVertex{Vector2(r.x + r.width, r.y), quad.color, Vector2(uv.x + uv.width, uv.y)});
        m_Indices.insert(m_Indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        low = glm::min(low, r.Min());
        high = glm::max(high, r.Max());
    }
    Rect bounds = Rect::FromMinMax(low, high);
    // A run wholly outside its clip ends up with bounds of no area, which may still lie on the
    // screen. That is why the test below checks the size as well as the overlap.
    if (clip)
        bounds = *Intersect(clip, bounds);
    const Rect screen{0.0f, 0.0f, m_ScreenSize.x, m_ScreenSize.y};
    // Scrolled out of its view, or off the screen: not drawn at all.
    if ((clip && (bounds.width <= 0.0f || bounds.height <= 0.0f)) || !Overlap(bounds, screen))
    {
        // Both buffers go back to their size at entry, since vertices and indices were filled
        // together in the loop.
        m_Vertices.resize(firstVertex);
        m_Indices.resize(firstIndex);
        return;
    }
    Item item;
    item.key = KeyOf(Key{texture, UiMaterialKind::Default, clip});
    item.bounds = bounds;
    item.firstVertex = firstVertex;
    item.vertexCount = static_cast<std::uint32_t>(m_Vertices.size()) - firstVertex;
    item.firstIndex = firstIndex;
    item.indexCount = static_cast<std::uint32_t>(m_Indices.size()) - firstIndex;
    // The layer that AppendImmediate pushed right after Reset.
    item.layer = 0;
    item.sequence = m_Sequence++;
    m_Items.push_back(item);
}

} // namespace engine
