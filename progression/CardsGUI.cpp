/*
 * Looks the word up among Grade's names, falling back to Iron.
 */
#include "progression/CardsGUI.h"

namespace zentu
{

Grade CardsGUI::ConvertToGrade(std::string_view grade)
{
    return engine::EnumFromName<Grade>(grade).value_or(Grade::Iron);
}

} // namespace zentu
