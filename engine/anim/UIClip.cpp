/*
 * Reads a UI clip from JSON into named tracks of curves and refuses it at the first fault found.
 * LoadUIClip reads the declared fields, has TrackFault check what the field rules cannot express,
 * and only then fills in a missing name. SplitClipProperty holds the spelling rules of a property,
 * shared by that check and by the player when it ties tracks to what they drive.
 */
#include "engine/anim/UIClip.h"

#include "engine/base/Log.h"
#include "engine/content/JsonAssetLoader.h"
#include "engine/content/Resources.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

namespace engine
{

void UIClip::Track::DeclareFields(FieldTable<Track>& fields)
{
    fields.Add("property", &Track::property).Required().NotEmpty();
    fields.Add("curve", &Track::curve).Required();
}

void UIClip::DeclareFields(FieldTable<UIClip>& fields)
{
    fields.Add("name", &UIClip::name).NotEmpty();
    fields.Add("tracks", &UIClip::tracks).Required();
}

// Looks only at each curve's last key, so it relies on keys being in time order. Tracks ending at
// 0.2 and 0.5 give 0.5; a track without keys adds nothing.
float UIClip::Length() const
{
    float length = 0.0f;
    for (const Track& track : tracks)
    {
        if (!track.curve.Keys().empty())
            length = std::max(length, track.curve.Keys().back().time);
    }
    return length;
}

// The name is a view into the caller's text, which must outlive it. On failure the name may
// already be written while part is untouched, so neither is to be used then.
bool SplitClipProperty(std::string_view property, std::string_view& name, int& part)
{
    const auto dot = property.find('.');
    name = property.substr(0, dot);
    // The cast matters: the cctype functions are undefined for a negative char, which a non-ASCII
    // byte can be.
    if (name.empty() || std::isalpha(static_cast<unsigned char>(name.front())) == 0 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        return false;
    if (dot == std::string_view::npos)
    {
        part = -1;
        return true;
    }
    const std::string_view suffix = property.substr(dot + 1);
    static constexpr std::string_view VectorParts = "xyzw";
    static constexpr std::string_view ColorParts = "rgba";
    // Also refuses a second dot: "scale.x.y" leaves "x.y" as the suffix.
    if (suffix.size() != 1)
        return false;
    // The place in the string is the part number: z gives 2 and g gives 1. The two sets share no
    // letter, so the order of the searches does not matter.
    auto found = VectorParts.find(suffix.front());
    if (found == std::string_view::npos)
        found = ColorParts.find(suffix.front());
    if (found == std::string_view::npos)
        return false;
    part = static_cast<int>(found);
    return true;
}

namespace
{

// Why the clip cannot be played as read; empty when it can.
[[nodiscard]] std::string TrackFault(const UIClip& clip)
{
    for (std::size_t i = 0; i < clip.tracks.size(); ++i)
    {
        const UIClip::Track& track = clip.tracks[i];
        std::string_view name;
        int part = 0;
        if (!SplitClipProperty(track.property, name, part))
            return Concat("tracks[", i, "].property: '", track.property,
                          "' is no property: a name, or a name and one of .x .y .z .w .r .g .b .a");
        if (track.curve.Keys().empty())
            return Concat("tracks[", i, "].curve: it has no keys");
        for (std::size_t earlier = 0; earlier < i; ++earlier)
        {
            if (clip.tracks[earlier].property == track.property)
                return Concat("tracks[", i, "].property: '", track.property, "' is animated by tracks[", earlier,
                              "] already");
        }
    }
    return {};
}

std::shared_ptr<Asset> LoadUIClip(const Json& document, const AssetLoadContext& context)
{
    FieldReadContext fields(context.FileLabel(), FieldReadMode::Authored, &context.resources);
    fields.SetReservedKeys({"assetType", "labels"});
    auto clip = std::make_shared<UIClip>();
    FieldsOf<UIClip>().Read(*clip, document, fields);
    if (fields.ProblemCount() > 0)
    {
        context.ReportFailure(fields.FirstProblem());
        return nullptr;
    }
    if (const std::string fault = TrackFault(*clip); !fault.empty())
    {
        context.ReportFailure(fault);
        return nullptr;
    }
    // The name is optional in the file, so an empty one here takes the last piece of the path:
    // "Animation/UIClips/show" gives "show".
    if (clip->name.empty())
    {
        const auto slash = context.path.rfind('/');
        clip->name = std::string(slash == std::string_view::npos ? context.path : context.path.substr(slash + 1));
    }
    return clip;
}

} // namespace

void RegisterUIClipAssets(Resources& resources)
{
    resources.RegisterJsonType(std::string(UIClip::StaticTypeName), LoadUIClip);
}

} // namespace engine
