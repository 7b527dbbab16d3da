/*
 * Registers a data asset type with a resource store and loads files of it, once from the shared
 * fixtures and once from a file written with bad values. The log is captured before the store is
 * made, so warnings from the index scan would count as well as those from the load.
 */
#include "engine/content/DataAsset.h"

#include "engine/content/Resources.h"

#include "tests/engine/content/ResourcesTestContent.h"
#include "tests/engine/content/TemplateTestTypes.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

namespace
{

TEST(DataAsset, ReadsItsDeclaredFieldsFromTheFileNamingItsType)
{
    tests::CapturedLog log;
    engine::Resources resources(tests::TemplateFixtures());
    engine::RegisterDataAsset<tests::WeaponConfig>(resources);

    const auto config = resources.Load<tests::WeaponConfig>("Configs/RifleConfig");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->damage, 25);
    EXPECT_FLOAT_EQ(config->rangeMeters, 120.0f);
    EXPECT_EQ(config->displayName, "Marksman");
    EXPECT_EQ(config->Name(), "RifleConfig");
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty()) << "\"assetType\" and \"labels\" are not fields";
}

TEST(DataAsset, BadValuesAndUnknownKeysWarnNamingTheFileAndKeepTheDefaults)
{
    tests::CapturedLog log;
    tests::ResourcesTestContent content;
    // Damage 0 and the text "far" are refused field by field, leaving 10 and 50, while Carbine is
    // a good value and is taken. The key colour matches no field.
    content.Write("Configs/Broken.json", R"({"assetType": "WeaponConfig", "labels": ["Configs"], "damage": 0,
        "rangeMeters": "far", "displayName": "Carbine", "colour": "red"})");
    engine::Resources resources(content.Root());
    engine::RegisterDataAsset<tests::WeaponConfig>(resources);

    const auto config = resources.Load<tests::WeaponConfig>("Configs/Broken");
    ASSERT_NE(config, nullptr) << "a file with bad values still loads";
    EXPECT_EQ(config->damage, 10);
    EXPECT_FLOAT_EQ(config->rangeMeters, 50.0f);
    EXPECT_EQ(config->displayName, "Carbine");
    for (const char* key : {"damage", "rangeMeters", "colour"})
    {
        SCOPED_TRACE(key);
        // Asks for the file and the key side by side in one warning, so a general complaint about
        // the file is not enough.
        EXPECT_TRUE(log.ContainsWarning(std::string("Configs/Broken.json: ") + key));
    }
}

} // namespace
