#pragma once

#include "progression/Grade.h"

#include <string_view>

namespace zentu
{

// The card looks the menu shows; progression reads only the grade of a grade word.
class CardsGUI final
{
public:
    CardsGUI() = delete;

    // "Iron", "Bronze", "Silver", "Gold" and "Platinum", exactly as written, give their grade; any other text
    // (another letter case, the empty text) gives Iron.
    [[nodiscard]] static Grade ConvertToGrade(std::string_view grade);
};

} // namespace zentu
