/*
 * Binds the look tables to their asset keys and finds an element's colour in two steps, enumerator
 * to name and then name to table entry. A miss in either step gives nullopt, so callers handle one
 * case.
 */
#include "progression/HeroGui.h"

namespace zentu
{

void HeroGui::DeclareFields(engine::FieldTable<HeroGui>& fields)
{
    fields.Add("factionNames", &HeroGui::factionNames);
    fields.Add("factionIcons", &HeroGui::factionIcons);
    fields.Add("factionBackgrounds", &HeroGui::factionBackgrounds);
    fields.Add("heroTypeNames", &HeroGui::heroTypeNames);
    fields.Add("heroTypeIcons", &HeroGui::heroTypeIcons);
    fields.Add("damageTypeNames", &HeroGui::damageTypeNames);
    fields.Add("damageTypeIcons", &HeroGui::damageTypeIcons);
    fields.Add("heroColors", &HeroGui::heroColors);
    fields.Add("heroSmallCardBackground", &HeroGui::heroSmallCardBackground);
    fields.Add("heroBigCardBackground", &HeroGui::heroBigCardBackground);
}

std::optional<engine::Color32> HeroGui::HeroColor(ElementType element) const
{
    const std::optional<std::string_view> name = engine::EnumToName(element);
    // A value outside the named enumerators has no name, and so no key to search by.
    if (!name)
        return std::nullopt;
    const auto found = heroColors.find(std::string(*name));
    if (found == heroColors.end())
        return std::nullopt;
    return engine::ToColor32(found->second);
}

} // namespace zentu
