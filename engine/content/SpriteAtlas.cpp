/*
 * Builds a sprite atlas from its JSON document and answers lookups by sprite name. The loader
 * reads the texture first, because without it the whole load fails, then checks the sprites one by
 * one, dropping a bad entry while its siblings stay. The atlas constructor sorts what is left by
 * name, and the binary search behind both lookups relies on that order.
 */
#include "engine/content/SpriteAtlas.h"

#include "engine/base/Log.h"
#include "engine/content/JsonAssetLoader.h"
#include "engine/content/Resources.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace engine
{

namespace
{

// One entry of "sprites" as read, in whole pixels, kept apart from Sprite until it has passed the
// checks that need the texture and the names already taken.
struct SpriteRecord
{
    std::string name;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    Vector2 pivot{0.5f};
    Vector4 border{0.0f};

    static void DeclareFields(FieldTable<SpriteRecord>& fields)
    {
        fields.Add("name", &SpriteRecord::name).NotEmpty();
        fields.Add("x", &SpriteRecord::x).AtLeast(0);
        fields.Add("y", &SpriteRecord::y).AtLeast(0);
        fields.Add("w", &SpriteRecord::w).AtLeast(1);
        fields.Add("h", &SpriteRecord::h).AtLeast(1);
        fields.Add("pivot", &SpriteRecord::pivot);
        fields.Add("border", &SpriteRecord::border);
    }
};

struct AtlasRecord
{
    std::shared_ptr<Texture> texture;

    static void DeclareFields(FieldTable<AtlasRecord>& fields)
    {
        fields.Add("texture", &AtlasRecord::texture).Required();
    }
};

// Why the sprite cannot be cut from a texture of that size; none when it can.
[[nodiscard]] std::optional<std::string> Misfit(const SpriteRecord& sprite, const Texture& texture)
{
    if (sprite.w < 1 || sprite.h < 1)
        return Concat("it has no size (", sprite.w, " x ", sprite.h, "); w and h are at least 1");
    // Summed in 64 bits, since x = 2147483647 with w = 1 would overflow an int. Touching the edge
    // is allowed: x = 76 with w = 180 ends at 256 and fits a texture 256 wide.
    const auto right = static_cast<std::int64_t>(sprite.x) + sprite.w;
    const auto top = static_cast<std::int64_t>(sprite.y) + sprite.h;
    if (right > texture.Width() || top > texture.Height())
        return Concat("its rectangle (", sprite.x, ", ", sprite.y, ", ", sprite.w, " x ", sprite.h,
                      ") reaches past the texture's ", texture.Width(), " x ", texture.Height(), " pixels");
    const Vector4& b = sprite.border;
    if (b.x < 0.0f || b.y < 0.0f || b.z < 0.0f || b.w < 0.0f)
        return std::string("a border is negative");
    // Opposite borders are summed: left with right, bottom with top. Borders of 5 and 5 on a
    // sprite 10 wide pass and leave no middle.
    if (b.x + b.z > static_cast<float>(sprite.w) || b.y + b.w > static_cast<float>(sprite.h))
        return Concat("its border is wider than the sprite's ", sprite.w, " x ", sprite.h, " pixels");
    return std::nullopt;
}

std::shared_ptr<Asset> LoadSpriteAtlas(const Json& document, const AssetLoadContext& context)
{
    FieldReadContext fields(context.FileLabel(), FieldReadMode::Authored, &context.resources);
    // AtlasRecord declares none of these keys; "sprites" is read by hand below so that one bad
    // entry can be dropped alone.
    fields.SetReservedKeys({"assetType", "labels", "sprites"});
    AtlasRecord atlas;
    FieldsOf<AtlasRecord>().Read(atlas, document, fields);
    if (!atlas.texture)
    {
        context.ReportFailure("it has no texture to cut its sprites from");
        return nullptr;
    }

    std::vector<Sprite> sprites;
    const auto list = document.find("sprites");
    if (list == document.end() || !list->is_array())
    {
        context.ReportFailure("\"sprites\" is missing or not a list");
        return nullptr;
    }
    std::set<std::string, std::less<>> names;
    const auto width = static_cast<float>(atlas.texture->Width());
    const auto height = static_cast<float>(atlas.texture->Height());
    for (std::size_t i = 0; i < list->size(); ++i)
    {
        const std::string key = Concat("sprites[", i, "]");
        // The count runs on over the whole document, so only a change across this record's read
        // tells that this record is at fault.
        const std::size_t problemsBefore = fields.ProblemCount();
        SpriteRecord record;
        FieldsOf<SpriteRecord>().ReadMembers(record, (*list)[i], fields, key);
        if (fields.ProblemCount() != problemsBefore)
        {
            fields.Warn(key, "the sprite is left out");
            continue;
        }
        if (record.name.empty())
        {
            fields.ReportDropped(key + ".name", "is missing; the sprite is left out");
            continue;
        }
        // Checked before the name is taken, so a sprite dropped here does not block a later,
        // fitting one of the same name.
        if (const auto misfit = Misfit(record, *atlas.texture))
        {
            fields.ReportDropped(key, Concat("sprite '", record.name, "' is left out: ", *misfit));
            continue;
        }
        // The set keeps its own copy of the name, so moving record.name out below does not disturb
        // it.
        if (!names.insert(record.name).second)
        {
            fields.ReportDropped(key, Concat("sprite '", record.name, "' is named twice; the first stays"));
            continue;
        }
        Sprite sprite;
        sprite.name = std::move(record.name);
        sprite.rect = Rect{static_cast<float>(record.x), static_cast<float>(record.y), static_cast<float>(record.w),
                           static_cast<float>(record.h)};
        sprite.border = record.border;
        sprite.pivot = record.pivot;
        // For example, x = 64 and w = 32 in a texture 256 wide give 0.25 and 0.125.
        sprite.uv =
            Rect{sprite.rect.x / width, sprite.rect.y / height, sprite.rect.width / width, sprite.rect.height / height};
        sprites.push_back(std::move(sprite));
    }
    // An empty list, or one whose entries were all dropped, still gives an atlas, with no sprites.
    return std::make_shared<SpriteAtlas>(std::move(atlas.texture), std::move(sprites));
}

} // namespace

SpriteAtlas::SpriteAtlas(std::shared_ptr<const Texture> texture, std::vector<Sprite> sprites)
    : m_Texture(std::move(texture))
    , m_Sprites(std::move(sprites))
{
    // Stable, so if a caller passes equal names the earliest comes first, and that is the one
    // Lookup returns.
    std::stable_sort(m_Sprites.begin(), m_Sprites.end(),
                     [](const Sprite& a, const Sprite& b) { return a.name < b.name; });
}

// The search stops at the first name not less than the wanted one, which may be another: "b" among
// "a" and "c" lands on "c", hence the equality test. The pointer refers into m_Sprites, so it must
// not outlive the atlas.
const Sprite* SpriteAtlas::Lookup(std::string_view name) const
{
    const auto found =
        std::lower_bound(m_Sprites.begin(), m_Sprites.end(), name,
                         [](const Sprite& sprite, std::string_view wanted) { return sprite.name < wanted; });
    return found != m_Sprites.end() && found->name == name ? &*found : nullptr;
}

const Sprite* SpriteAtlas::Find(std::string_view name) const
{
    const Sprite* sprite = Lookup(name);
    if (sprite == nullptr)
        ENGINE_LOG_ERROR("Sprite atlas '", Path(), "' has no sprite named ", Resources::Quote(name));
    return sprite;
}

// Unlike Find, logs nothing on a miss, so it suits names that may be absent.
bool SpriteAtlas::Contains(std::string_view name) const
{
    return Lookup(name) != nullptr;
}

void RegisterSpriteAtlas(Resources& resources)
{
    resources.RegisterJsonType(std::string(SpriteAtlas::StaticTypeName), LoadSpriteAtlas);
}

} // namespace engine
