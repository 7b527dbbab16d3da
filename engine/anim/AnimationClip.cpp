/*
 * Reads clips and samples them. Reading declares the fields, then CheckFields sorts keys and
 * events by time, which the sampling relies on. To pose a bone, playing time goes through ClipTime
 * to become a time within the clip, and Sample finds the two keys around it and blends them.
 * Sampling keeps no state between calls.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/base/Log.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

// The keys around time: the last one at or before it and the one after; both the same key at the ends.
template <typename Key>
std::pair<const Key*, const Key*> Around(const std::vector<Key>& keys, float time)
{
    // The first key later than time, by binary search, so keys must be sorted. With keys at 0, 1
    // and 2 s, time 1 gives the pair 1 and 2.
    const auto after = std::ranges::upper_bound(keys, time, {}, &Key::time);
    if (after == keys.begin())
        return {&keys.front(), &keys.front()};
    if (after == keys.end())
        return {&keys.back(), &keys.back()};
    return {&*(after - 1), &*after};
}

template <typename Key>
float Fraction(const Key& from, const Key& to, float time)
{
    // The span is 0 when Around gives the same key twice; returning 0 then avoids dividing by zero
    // and yields that key's value.
    const float span = to.time - from.time;
    return span > 0.0f ? Clamp01((time - from.time) / span) : 0.0f;
}

template <typename Key>
void SortByTime(std::vector<Key>& keys)
{
    // Stable, so keys sharing a time keep their authored order: the pose blends towards the first
    // of them and jumps to the last at that time.
    std::ranges::stable_sort(keys, {}, &Key::time);
}

} // namespace

void AnimationClip::VectorKey::DeclareFields(FieldTable<VectorKey>& fields)
{
    fields.Add("time", &VectorKey::time).AtLeast(0.0f);
    fields.Add("value", &VectorKey::value);
}

void AnimationClip::RotationKey::DeclareFields(FieldTable<RotationKey>& fields)
{
    fields.Add("time", &RotationKey::time).AtLeast(0.0f);
    fields.Add("value", &RotationKey::value);
}

void AnimationClip::Track::DeclareFields(FieldTable<Track>& fields)
{
    fields.Add("bone", &Track::bone);
    fields.Add("position", &Track::position);
    fields.Add("rotation", &Track::rotation);
    fields.Add("scale", &Track::scale);
}

void AnimationClip::Event::DeclareFields(FieldTable<Event>& fields)
{
    fields.Add("time", &Event::time).AtLeast(0.0f);
    fields.Add("functionName", &Event::functionName).NotEmpty();
    fields.Add("floatParameter", &Event::floatParameter);
    fields.Add("intParameter", &Event::intParameter);
    fields.Add("stringParameter", &Event::stringParameter);
}

void AnimationClip::DeclareFields(FieldTable<AnimationClip>& fields)
{
    fields.Add("length", &AnimationClip::length).AtLeast(0.0001f);
    fields.Add("loop", &AnimationClip::loop);
    fields.Add("tracks", &AnimationClip::tracks);
    fields.Add("events", &AnimationClip::events);
}

void AnimationClip::CheckFields(FieldReadContext& context)
{
    for (Track& track : tracks)
    {
        SortByTime(track.position);
        SortByTime(track.rotation);
        SortByTime(track.scale);
    }
    SortByTime(events);
    for (const Event& event : events)
    {
        // An event exactly at the length is still inside the clip: with a length of 1 s, 1.0
        // passes and 1.2 is warned about.
        if (event.time > length)
            context.Warn("events", Concat("event '", event.functionName, "' at ", event.time,
                                          " s lies past the clip's length of ", length, " s and never fires"));
    }
}

float AnimationClip::ClipTime(double seconds) const
{
    // Written as a negation so that a NaN length ends here too; fmod by 0 would give NaN.
    if (!(length > 0.0f))
        return 0.0f;
    // With a length of 2 s, 5 s wraps to 1 and exactly 2 s to 0; a one-shot clip gives 2 for both.
    if (loop)
        return static_cast<float>(std::fmod(std::max(seconds, 0.0), static_cast<double>(length)));
    return static_cast<float>(std::clamp(seconds, 0.0, static_cast<double>(length)));
}

Vector3 AnimationClip::Sample(const std::vector<VectorKey>& keys, float time)
{
    // No keys gives zero, which as a scale would flatten the bone, so callers need to leave an
    // empty channel out.
    if (keys.empty())
        return Vector3(0.0f);
    const auto [from, to] = Around(keys, time);
    return glm::mix(from->value, to->value, Fraction(*from, *to, time));
}

Quaternion AnimationClip::Sample(const std::vector<RotationKey>& keys, float time)
{
    if (keys.empty())
        return Identity();
    const auto [from, to] = Around(keys, time);
    return Lerp(from->value, to->value, Fraction(*from, *to, time));
}

} // namespace engine
