#pragma once

#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace zentu
{

// The kinds of a mission's rewards, by the number the server sends. Material has no kind in the game: such a reward
// is logged and skipped.
enum class RewardType : std::int32_t
{
    Material = 0,
    Soft = 1,
    PlayerExperience = 2,
    HeroExperience = 3,
    Card = 4,
    NanoBot = 5,
    Hard = 6,
    Energy = 7,
};

} // namespace zentu

template <>
struct engine::EnumNames<zentu::RewardType>
{
    static constexpr engine::EnumName<zentu::RewardType> entries[] = {
        {zentu::RewardType::Material, "Material"},
        {zentu::RewardType::Soft, "Soft"},
        {zentu::RewardType::PlayerExperience, "PlayerExperience"},
        {zentu::RewardType::HeroExperience, "HeroExperience"},
        {zentu::RewardType::Card, "Card"},
        {zentu::RewardType::NanoBot, "NanoBot"},
        {zentu::RewardType::Hard, "Hard"},
        {zentu::RewardType::Energy, "Energy"},
    };
};
