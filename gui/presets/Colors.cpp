/*
 * Ties the colour preset's members to their serialized names and loads the shared preset, with
 * built-in defaults as the fallback.
 */
#include "gui/presets/Colors.h"

#include "engine/base/Log.h"
#include "engine/content/Resources.h"
#include "engine/serial/FieldTable.h"

namespace zentu::DataPresets
{

// Each key repeats its member's name, odd spellings included. A new colour needs an entry here as
// well as its member, and a renamed key no longer matches data saved under the old one.
void Colors::DeclareFields(engine::FieldTable<Colors>& fields)
{
    fields.Add("azure", &Colors::azure);
    fields.Add("azureGlow", &Colors::azureGlow);
    // By default the hidden variants keep the red, green and blue of their visible partners with
    // alpha 0, so blending between the two changes only the opacity.
    fields.Add("azureHidden", &Colors::azureHidden);
    fields.Add("azureGlowHidden", &Colors::azureGlowHidden);
    fields.Add("white", &Colors::white);
    fields.Add("white176", &Colors::white176);
    fields.Add("whiteHalf", &Colors::whiteHalf);
    fields.Add("transparent", &Colors::transparent);
    fields.Add("black32", &Colors::black32);
    fields.Add("orange", &Colors::orange);
    fields.Add("red", &Colors::red);
    fields.Add("defeatRed", &Colors::defeatRed);
    fields.Add("green", &Colors::green);
    fields.Add("greenUpgrade", &Colors::greenUpgrade);
    fields.Add("yellow", &Colors::yellow);
    fields.Add("blue", &Colors::blue);
    fields.Add("loadingBlue", &Colors::loadingBlue);
    fields.Add("gold", &Colors::gold);
    fields.Add("headshot", &Colors::headshot);
    fields.Add("critical", &Colors::critical);
    fields.Add("healtbarRed", &Colors::healtbarRed);
    fields.Add("healtbarGreen", &Colors::healtbarGreen);
    fields.Add("electricBlue", &Colors::electricBlue);
    fields.Add("kineticRed", &Colors::kineticRed);
    fields.Add("magneticPurple", &Colors::magneticPurple);
    fields.Add("nuclearYellow", &Colors::nuclearYellow);
    fields.Add("toxicGreen", &Colors::toxicGreen);
    fields.Add("ironGrade", &Colors::ironGrade);
    fields.Add("bronzeGrade", &Colors::bronzeGrade);
    fields.Add("silverGrade", &Colors::silverGrade);
    fields.Add("goldGrade", &Colors::goldGrade);
    fields.Add("platinumGrade", &Colors::platinumGrade);
}

// Never returns null. After a failed load each call warns again and makes a separate object, since
// nothing is kept here.
std::shared_ptr<const Colors> Colors::Load(engine::Resources& resources)
{
    if (std::shared_ptr<const Colors> colors = resources.Load<Colors>(Path))
        return colors;
    ENGINE_LOG_WARNING("The colour preset '", Path, "' cannot be used: the default colours stand in");
    return std::make_shared<const Colors>();
}

} // namespace zentu::DataPresets
