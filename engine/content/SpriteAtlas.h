#pragma once

#include "engine/content/Texture.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/serial/Asset.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class Resources;

/// One named picture in a sprite atlas: its rectangle of the atlas texture, its 9-slice border and its pivot.
struct Sprite
{
    std::string name;
    Rect rect; // pixels of the texture, from its bottom-left corner
    Vector4 border{0.0f}; // pixels kept unstretched when sliced: left, bottom, right, top
    Vector2 pivot{0.5f}; // the sprite's own origin, 0..1 of its size from its bottom-left corner
    Rect uv; // rect as 0..1 of the texture: the outer texture coordinates

    // Its size in pixels, which is the size it shows at the reference screen width.
    [[nodiscard]] Vector2 NativeSize() const { return rect.Size(); }
};

/// Named sprites cut from one texture, as the content tools generate them: a JSON data asset
///     {"assetType": "SpriteAtlas", "texture": "Art/Atlases/MenuTexture",
///      "sprites": [{"name": "zentu-menu-mission", "x": 0, "y": 0, "w": 180, "h": 180,
///                   "pivot": [0.5, 0.5], "border": [0, 0, 0, 0]}]}
/// with x and y from the texture's bottom-left corner. A sprite that does not fit its texture, has a border wider
/// than itself or repeats a name is left out with a warning naming it. Shared through Resources.
class SpriteAtlas final : public Asset
{
    ENGINE_TYPE(SpriteAtlas)

public:
    SpriteAtlas(std::shared_ptr<const Texture> texture, std::vector<Sprite> sprites);

    // The sprite of exactly that name; none, and an error naming the atlas and the sprite, when it has none.
    [[nodiscard]] const Sprite* Find(std::string_view name) const;
    [[nodiscard]] bool Contains(std::string_view name) const;

    [[nodiscard]] const std::shared_ptr<const Texture>& GetTexture() const { return m_Texture; }
    [[nodiscard]] const std::vector<Sprite>& Sprites() const { return m_Sprites; }

private:
    [[nodiscard]] const Sprite* Lookup(std::string_view name) const;

    std::shared_ptr<const Texture> m_Texture;
    std::vector<Sprite> m_Sprites; // by name
};

// Lets resources read "SpriteAtlas" documents (Resources does it for itself).
void RegisterSpriteAtlas(Resources& resources);

} // namespace engine
