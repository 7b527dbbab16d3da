#pragma once

#include "engine/math/AnimationCurve.h"
#include "engine/serial/Asset.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class Resources;
template <typename T>
class FieldTable;

/// A named clip of keyframed interface properties, played by a UIClipPlayer: one curve per animated number, over
/// the clip's seconds. Kept under "Animation/UIClips/<name>":
///
///     {"assetType": "UIClip", "name": "show",
///      "tracks": [{"property": "alpha", "curve": {"keys": [{"time": 0, "value": 0}, {"time": 0.2, "value": 1}]}},
///                 {"property": "scale.x", "curve": {"keys": [{"time": 0, "value": 0.5}, {"time": 0.2, "value": 1}]}},
///                 {"property": "scale.y", "curve": {"keys": [{"time": 0, "value": 0.5}, {"time": 0.2, "value": 1}]}}]}
///
/// A property is a name ("alpha") or a name and one part of it: x, y, z, w of a vector ("anchoredPosition.y",
/// "sizeDelta.x", "scale.z"), r, g, b, a of a colour ("color.a"). The clip's name is what a player plays it by; without
/// one it is the file's name. A file with any fault (a track without keys, a property of another shape, one
/// property twice, a bad curve, an unknown member) is refused whole, the message naming the file and the member.
class UIClip final : public Asset
{
    ENGINE_TYPE(UIClip)

public:
    struct Track
    {
        std::string property;
        AnimationCurve curve;

        static void DeclareFields(FieldTable<Track>& fields);
    };

    std::string name;
    std::vector<Track> tracks;

    static void DeclareFields(FieldTable<UIClip>& fields);

    // Seconds from the start to the last key of any track; 0 without tracks.
    [[nodiscard]] float Length() const;
};

// The property's name and the part of it a track animates (-1 for the whole of a single number); false when the
// text is no property: "scale.x" gives "scale" and 0, "color.a" gives "color" and 3, "alpha" gives "alpha" and -1.
[[nodiscard]] bool SplitClipProperty(std::string_view property, std::string_view& name, int& part);

// Lets resources read UIClip files.
void RegisterUIClipAssets(Resources& resources);

} // namespace engine
