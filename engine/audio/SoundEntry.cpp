#include "engine/audio/SoundEntry.h"

#include "engine/base/Log.h"
#include "engine/content/AudioClip.h"
#include "engine/math/Random.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/FieldTable.h"

#include <cmath>

namespace engine
{

void SoundEntryBase::DeclareFields(FieldTable<SoundEntryBase>& fields)
{
    fields.Add("volume", &SoundEntryBase::volume).Range(0.0f, 1.0f);
}

void SoundEntry::DeclareFields(FieldTable<SoundEntry>& fields)
{
    fields.AddBase<SoundEntryBase>();
    fields.Add("m_Clip", &SoundEntry::m_Clip).Required();
}

std::shared_ptr<AudioClip> SoundEntry::GetClip(IRandom& random) const
{
    (void)random;
    return m_Clip;
}

void SoundEntryRandomized::SoundProbability::DeclareFields(FieldTable<SoundProbability>& fields)
{
    fields.Add("clip", &SoundProbability::clip).Required();
    fields.Add("probability", &SoundProbability::probability).AtLeast(0.0f);
}

void SoundEntryRandomized::DeclareFields(FieldTable<SoundEntryRandomized>& fields)
{
    fields.AddBase<SoundEntryBase>();
    fields.Add("m_Clips", &SoundEntryRandomized::m_Clips);
}

void SoundEntryRandomized::CheckFields(FieldReadContext& context)
{
    float sum = 0.0f;
    for (const SoundProbability& entry : m_Clips)
        sum += entry.probability;
    if (std::abs(sum - 1.0f) > ProbabilityTolerance)
        context.Warn("m_Clips", Concat("the probabilities add up to ", sum, ", not 1: ",
                                       sum < 1.0f ? "the rest of the plays play nothing"
                                                  : "the clips at the end are drawn less often than written"));
}

std::shared_ptr<AudioClip> SoundEntryRandomized::GetClip(IRandom& random) const
{
    const float draw = random.Value();
    float runningSum = 0.0f;
    for (const SoundProbability& entry : m_Clips)
    {
        runningSum += entry.probability;
        if (draw < runningSum)
            return entry.clip;
    }
    return nullptr;
}

void SoundEntryRandomized::Normalize()
{
    float sum = 0.0f;
    for (const SoundProbability& entry : m_Clips)
        sum += entry.probability;
    if (!(sum > 0.0f))
        return;
    for (SoundProbability& entry : m_Clips)
        entry.probability /= sum;
}

} // namespace engine
