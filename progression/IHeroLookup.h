#pragma once

#include <string_view>

namespace zentu
{

class Hero;

// Finds a hero of the roster by id: what hero cards and the squad presets ask of the hero manager.
class IHeroLookup
{
public:
    virtual ~IHeroLookup() = default;

    // The first hero of the roster with exactly that id; null (logged) when the roster has none.
    [[nodiscard]] virtual Hero* GetHero(std::string_view heroId) const = 0;
};

} // namespace zentu
