#pragma once

#include "engine/serial/Asset.h"

#include <memory>
#include <vector>

namespace engine
{

class AudioClip;
class FieldReadContext;
class IRandom;
template <typename T>
class FieldTable;

/// A sound the game plays by reference (Audio/Entries/<name>.json): which clip, at what share of full volume. The
/// players multiply the volume by the player's sound-effects volume and the source's own.
class SoundEntryBase : public Asset
{
public:
    float volume = 1.0f; // 0..1

    static void DeclareFields(FieldTable<SoundEntryBase>& fields);

    // The clip to play this time; none plays nothing. random decides for entries that choose.
    [[nodiscard]] virtual std::shared_ptr<AudioClip> GetClip(IRandom& random) const = 0;
};

/// One clip, every time.
class SoundEntry final : public SoundEntryBase
{
    ENGINE_TYPE(SoundEntry)

public:
    std::shared_ptr<AudioClip> m_Clip;

    static void DeclareFields(FieldTable<SoundEntry>& fields);

    [[nodiscard]] std::shared_ptr<AudioClip> GetClip(IRandom& random) const override;
};

/// A weighted choice among clips, drawn anew on every play: a hit that does not sound the same twice. The
/// probabilities are meant to add up to 1 (a file where they do not is warned about); when they add up to less, the
/// rest of the draws play nothing.
class SoundEntryRandomized final : public SoundEntryBase
{
    ENGINE_TYPE(SoundEntryRandomized)

public:
    struct SoundProbability
    {
        std::shared_ptr<AudioClip> clip;
        float probability = 0.0f; // at least 0

        static void DeclareFields(FieldTable<SoundProbability>& fields);
    };

    // Sums off 1 by more than this are an authoring error worth a warning.
    static constexpr float ProbabilityTolerance = 0.001f;

    std::vector<SoundProbability> m_Clips;

    static void DeclareFields(FieldTable<SoundEntryRandomized>& fields);
    void CheckFields(FieldReadContext& context);

    // u uniform in [0, 1): the first clip, in order, whose running sum of probabilities exceeds u; none when the
    // sum never does.
    [[nodiscard]] std::shared_ptr<AudioClip> GetClip(IRandom& random) const override;

    // Divides every probability by their sum, so they add up to 1; a sum of 0 changes nothing.
    void Normalize();
};

} // namespace engine
