#pragma once

#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine
{

class Camera;
class Canvas;
class GameObject;
class Graphic;
class ITextMetrics;
struct GuiCall;

/// Turns the shown canvases into the renderer's batches. Root canvases go in sort order (the one enabled first
/// first between equals), a nested canvas that overrides the sorting with its subtree at its own sort order, and on a
/// canvas the graphics in draw order (parents before children, siblings in order). Each vertex takes the alpha of the
/// canvas groups above it; a rect mask cuts what is below it to its rect on the screen; the greyscale material turns
/// a graphic grey. Graphics that share texture, material and clip go into one batch when nothing of another batch is
/// drawn between them where they overlap, so a screen of one atlas and one font takes a few draw calls, however its
/// buttons and labels interleave. Kept by the UI system; its scratch stays between frames.
class UiBatcher final
{
public:
    /// A root canvas with the order it was enabled in.
    struct RootCanvas
    {
        Canvas* canvas = nullptr;
        std::uint64_t order = 0;
    };

    // The canvases seen through camera (null: the overlay canvases and those that name no camera) into list,
    // cleared first. screenSize bounds what is drawn at all (pixels); graphics wholly outside it are left out.
    // Without drawText (no font whose glyphs can be drawn) labels are left out rather than drawn as boxes.
    void Collect(std::span<const RootCanvas> canvases, const Camera* camera, Vector2 screenSize, bool drawText,
                 UiDrawList& list);

    // The calls of an immediate-mode pass (screen pixels) appended to list after what it holds, so they are drawn
    // over it, in call order: a box's, button's, toggle's or label's background texture (the box's own, else its
    // style's) stretched over its rect and tinted by the call's colour; a toggle that is on underlined in its text's
    // colour; the text, laid out by metrics (the ones the pass measured with) inside the rect less its padding, at
    // the style's font size (defaultFontSize for 0), in the style's text colour times the content colour times the
    // colour, a button's centred, the others' from the top-left; what lies in a scroll view cut to its rect.
    // Without drawText (no font whose glyphs can be drawn) text is left out. Batched as the canvases are.
    void AppendImmediate(std::span<const GuiCall> calls, const ITextMetrics& metrics, float defaultFontSize,
                         Vector2 screenSize, bool drawText, UiDrawList& list);

    // The camera a canvas of the pass is drawn through: null for an overlay and for a camera canvas without one.
    [[nodiscard]] static const Camera* PassCamera(const Canvas& rootCanvas);

private:
    struct Key
    {
        UiTexture texture;
        UiMaterialKind material = UiMaterialKind::Default;
        std::optional<Rect> clip;
    };
    struct Item
    {
        std::uint32_t key = 0; // index in m_Keys
        Rect bounds; // on the screen
        std::uint32_t firstVertex = 0; // in m_Vertices
        std::uint32_t vertexCount = 0;
        std::uint32_t firstIndex = 0; // in m_Indices, relative to firstVertex
        std::uint32_t indexCount = 0;
        int depth = 0; // batches drawn before it that it must come after
        std::uint32_t layer = 0; // index in m_Layers
        std::uint32_t sequence = 0; // draw order within its layer
    };
    struct Layer
    {
        GameObject* root = nullptr;
        int sortOrder = 0;
        std::uint64_t canvasOrder = 0;
        std::uint32_t found = 0; // the order layers were met in
        float alpha = 1.0f;
        std::optional<Rect> clip;
    };

    void Walk(GameObject& object, std::uint32_t layer, float alpha, std::optional<Rect> clip, bool isLayerRoot);
    void AddGraphic(Graphic& graphic, std::uint32_t layer, float alpha, const std::optional<Rect>& clip);
    [[nodiscard]] Vector2 ToScreen(const Vector3& world) const;
    [[nodiscard]] std::uint32_t KeyOf(const Key& key);
    void AssignDepths();
    // The items, placed in their batches by AssignDepths, appended to list.
    void Emit(UiDrawList& list);
    void Reset(Vector2 screenSize);
    // A run of quads as one item of the only layer, dropped when it is wholly cut away or off the screen.
    void AddQuads(std::span<const TextQuad> quads, const UiTexture& texture, const std::optional<Rect>& clip);

    const Camera* m_Camera = nullptr;
    bool m_DrawText = true;
    std::uint32_t m_Sequence = 0;
    Vector2 m_ScreenSize{0.0f};
    std::vector<Layer> m_Layers;
    std::vector<Key> m_Keys;
    std::vector<Item> m_Items;
    std::vector<UiDrawVertex> m_Vertices;
    std::vector<std::uint32_t> m_Indices;
    std::vector<std::uint32_t> m_Order;
    std::vector<TextQuad> m_Quads; // one immediate-mode element's
    std::vector<StyledCharacter> m_Characters;
    TextLayout m_Layout;
    // The overlap grid: the items placed so far in each cell, and a stamp so an item is tested once per placing.
    std::vector<std::vector<std::uint32_t>> m_Cells;
    std::vector<std::uint32_t> m_Stamps;
    int m_CellColumns = 0;
    int m_CellRows = 0;
};

} // namespace engine
