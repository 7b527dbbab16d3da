#pragma once

#include "engine/serial/EnumNames.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine
{

class SpriteAtlas;
struct Sprite;

enum class ImageType : std::uint8_t
{
    Simple, // the sprite stretched over the rect
    Sliced, // the sprite's border kept unstretched at the rect's edges, the middle stretched
    Filled, // a part of the sprite, from the fill origin by the fill method and amount
};

enum class FillMethod : std::uint8_t
{
    Horizontal, // origin 0 from the left, 1 from the right
    Vertical, // origin 0 from the bottom, 1 from the top
    Radial90, // around a corner; origin 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right
    Radial180, // around an edge's middle; origin 0 bottom, 1 left, 2 top, 3 right
    Radial360, // around the centre, starting towards an edge; origin 0 bottom, 1 right, 2 top, 3 left
};

template <>
struct EnumNames<ImageType>
{
    static constexpr EnumName<ImageType> entries[] = {
        {ImageType::Simple, "Simple"}, {ImageType::Sliced, "Sliced"}, {ImageType::Filled, "Filled"}};
};

template <>
struct EnumNames<FillMethod>
{
    static constexpr EnumName<FillMethod> entries[] = {{FillMethod::Horizontal, "Horizontal"},
                                                       {FillMethod::Vertical, "Vertical"},
                                                       {FillMethod::Radial90, "Radial90"},
                                                       {FillMethod::Radial180, "Radial180"},
                                                       {FillMethod::Radial360, "Radial360"}};
};

/// A sprite of an atlas (or a plain rectangle of its colour without one) drawn in its rect: simple, sliced or
/// filled. The sprite is named: the image keeps the atlas and the name and finds the sprite when it is next drawn.
/// A name the atlas does not hold is logged once (for that name) and the image draws nothing until it is given
/// another. Designed for inheritance: a kind may build its own mesh in OnPopulateMesh and call this one for the
/// cases it leaves to the ordinary image.
class Image : public Graphic
{
    ENGINE_TYPE(Image)

public:
    std::shared_ptr<SpriteAtlas> atlas; // authored "atlas": the atlas's path
    std::string spriteName; // authored "sprite"; empty draws the plain rectangle
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0; // 0..3 by the method (see FillMethod)
    float fillAmount = 1.0f; // 0..1
    bool fillClockwise = true; // the radial methods' turn, as seen on the screen
    bool fillCenter = true; // Sliced: draw the middle as well as the border

    static void DeclareFields(FieldTable<Image>& fields);

    // Changes the look; each marks the mesh for a rebuild.
    void SetSprite(std::shared_ptr<SpriteAtlas> spriteAtlas, std::string_view name);
    // The named sprite of the image's own atlas.
    void SetSprite(std::string_view name);
    // No sprite: the plain rectangle.
    void ClearSprite();
    void SetType(ImageType imageType);
    void SetFillAmount(float amount); // clamped to 0..1 (NaN counts as 0)
    void SetFill(FillMethod method, int origin, bool clockwise = true);

    // The sprite found for the name; null without a name or when the atlas has no such sprite.
    [[nodiscard]] const Sprite* GetSprite();
    // True when a name is set that the atlas does not hold: such an image draws nothing.
    [[nodiscard]] bool IsSpriteMissing();

    // Gives the rect the sprite's own size in pixels (its anchors joined at their lower-left, so the size is the
    // size delta); nothing without a sprite.
    void SetNativeSize();

    void OnPopulateMesh(VertexHelper& mesh) override;
    // The atlas's texture while the sprite is found; plain white without a sprite.
    [[nodiscard]] UiTexture MainTexture() override;

protected:
    [[nodiscard]] bool MeshInputsChanged() override;
    // For a kind that builds a mesh of its own in place of the image's: notes what stands now as what the mesh was
    // built from, as the image's own build does, so MeshInputsChanged() holds false until a setting changes.
    void RememberMeshInputs() { m_BuiltFrom = CurrentInputs(); }

private:
    struct MeshInputs
    {
        const Sprite* sprite = nullptr;
        ImageType type = ImageType::Simple;
        FillMethod fillMethod = FillMethod::Horizontal;
        int fillOrigin = 0;
        float fillAmount = 1.0f;
        bool fillClockwise = true;
        bool fillCenter = true;
        bool missing = false;
        [[nodiscard]] bool operator==(const MeshInputs&) const = default;
    };
    [[nodiscard]] MeshInputs CurrentInputs();

    void Resolve();
    void PopulateSimple(VertexHelper& mesh, const Sprite* sprite) const;
    void PopulateSliced(VertexHelper& mesh, const Sprite& sprite) const;
    void PopulateFilled(VertexHelper& mesh, const Sprite* sprite) const;

    // What Resolve found, for the atlas and the name it was made for. The atlas is held, so the sprite found in it
    // stays valid (and no later atlas can come at the same address) until the image resolves anew.
    std::shared_ptr<SpriteAtlas> m_ResolvedAtlas;
    std::string m_ResolvedName;
    const Sprite* m_Sprite = nullptr;
    bool m_Resolved = false;
    bool m_Missing = false;
    MeshInputs m_BuiltFrom; // what the last mesh was built from
};

} // namespace engine
