#pragma once

#include "engine/math/Math.h"
#include "engine/serial/Asset.h"

#include <string>
#include <vector>

namespace engine
{

class FieldReadContext;
template <typename T>
class FieldTable;

/// A timeline of bone poses and events (Animation/Clips/<name>.json): per bone, keys of local position, rotation
/// and scale, each blended linearly between its keys (rotations as a normalised blend along the shorter arc) and
/// held before the first and after the last; and events at authored times, which the animator sends to the
/// components of its object by name ("DealDamage"). A clip is exact: the pose at a time is the same however that
/// time was reached.
class AnimationClip final : public Asset
{
    ENGINE_TYPE(AnimationClip)

public:
    struct VectorKey
    {
        float time = 0.0f; // seconds
        Vector3 value{0.0f};

        static void DeclareFields(FieldTable<VectorKey>& fields);
    };

    struct RotationKey
    {
        float time = 0.0f;
        Quaternion value = Identity(); // authored as Euler degrees [x, y, z] or as [x, y, z, w]

        static void DeclareFields(FieldTable<RotationKey>& fields);
    };

    // The keys of one bone; a channel without keys holds that part of the pose the bone had before the animator
    // first moved it.
    struct Track
    {
        std::string bone; // path of child names below the animator's object ("Hips/Spine"); empty for the object
        std::vector<VectorKey> position;
        std::vector<RotationKey> rotation;
        std::vector<VectorKey> scale;

        static void DeclareFields(FieldTable<Track>& fields);
    };

    struct Event
    {
        float time = 0.0f; // seconds into the clip, 0..length
        std::string functionName; // what the receivers tell events apart by
        float floatParameter = 0.0f;
        int intParameter = 0;
        std::string stringParameter;

        static void DeclareFields(FieldTable<Event>& fields);
    };

    float length = 1.0f; // seconds, above 0
    bool loop = false; // a looping clip starts over at its length, a one-shot one holds its last pose
    std::vector<Track> tracks;
    std::vector<Event> events; // in time order once read

    static void DeclareFields(FieldTable<AnimationClip>& fields);
    // Puts keys and events in time order, and warns about events outside the clip (they never fire).
    void CheckFields(FieldReadContext& context);

    // The clip's own time for a state that has played for seconds: wrapped for a loop, held at the ends otherwise.
    [[nodiscard]] float ClipTime(double seconds) const;

    [[nodiscard]] static Vector3 Sample(const std::vector<VectorKey>& keys, float time);
    [[nodiscard]] static Quaternion Sample(const std::vector<RotationKey>& keys, float time);
};

} // namespace engine
