/*
 * Checks that the sound volume and the squad chosen for a mission are kept in the device's
 * preferences and come back at the next start of the game. The fixture owns the device and the
 * HTTP client for the whole test, while Start drops the running game and builds a new one on them,
 * so calling it twice is a restart. The tests change data through the game, look at the stored
 * JSON behind its back, and read the data again after a restart. One test stores a squad by hand
 * before the first start.
 */
#include "progression/Hero.h"
#include "progression/HeroManager.h"
#include "progression/MissionPreselects.h"
#include "progression/MissionPreselectsData.h"
#include "progression/SettingsData.h"
#include "progression/SettingsManager.h"
#include "tests/progression/HeroTestContent.h"
#include "tests/support/CapturedLog.h"

#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace
{

// The device's settings and squads across starts of the game, over a roster of three heroes.
class SettingsTest : public ::testing::Test
{
protected:
    SettingsTest() { tests::WriteHeroContent(m_Content, {{.id = "Vanguard"}, {.id = "Scout"}, {.id = "Hawk"}}); }

    // A first start registers; a later one logs in with the stored login. The downloaded powers are the heroes'
    // own, so no start leaves a batch for the next.
    tests::ProgressionGame& Start()
    {
        // The old game has to go first, because the resources it was started with are replaced
        // below.
        m_Game.reset();
        nlohmann::json records = nlohmann::json::object();
        for (const char* id : {"Vanguard", "Scout", "Hawk"})
            records[id] = tests::HeroRecord(1, 0, 0, 0, 100);
        const nlohmann::json members = {{"heroes", {{"heroes", records}}}};
        if (!m_Started)
        {
            m_Game = tests::StartedGame(m_Http, m_Device, m_Content.Resources(), members);
            m_Started = true;
        }
        else
        {
            m_Resources = m_Content.NewResources();
            // Queued before the start, so that the login finds its reply waiting.
            m_Http.QueueReply(200, tests::PlayerDataReply(members));
            m_Game = std::make_unique<tests::ProgressionGame>(m_Http, m_Device, *m_Resources,
                                                              tests::AccountSettings("http://127.0.0.1:8731"));
            m_Game->Start();
            EXPECT_TRUE(m_Game->World().StepUntil([this] { return m_Game->Initialized(); }, 200));
        }
        // Throws because a fatal gtest assertion cannot be used in a function that returns a
        // value.
        if (m_Game == nullptr)
            throw std::logic_error("the game did not start");
        return *m_Game;
    }

    zentu::SettingsData& Settings() { return *m_Game->Settings().data(); }
    zentu::MissionPreselectsData& Presets() { return *m_Game->Preselects().data(); }
    zentu::Hero* HeroOf(const char* id) { return m_Game->Heroes().GetHero(id); }
    [[nodiscard]] nlohmann::json Stored(const char* key) const
    {
        // Reads the device's preferences directly and gives a null JSON value for a key that was
        // never written, which tells "not saved" from "saved empty".
        const auto stored = m_Device.preferences.Find(key);
        return stored ? nlohmann::json::parse(std::get<std::string>(*stored)) : nlohmann::json();
    }
    [[nodiscard]] std::vector<std::string> PresetIds(int missionId)
    {
        // Throws when the mission has no squad, so an empty result means that a squad is stored
        // but none of its heroes are left.
        const std::optional<std::vector<zentu::Hero*>> heroes = Presets().GetPreselect(missionId);
        if (!heroes)
            throw std::logic_error("no preset");
        return tests::HeroIds(*heroes);
    }

    tests::CapturedLog m_Log;
    tests::ProgressionContent m_Content;
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    // Declared before the game that uses it, so it is destroyed after it.
    std::unique_ptr<engine::Resources> m_Resources;
    std::unique_ptr<tests::ProgressionGame> m_Game;
    bool m_Started = false;
};

TEST_F(SettingsTest, AFirstStartHasFullVolumeAndNoSquads)
{
    Start();
    EXPECT_EQ(Settings().sfxVolume(), 1.0f);
    EXPECT_FALSE(Presets().HasPreselectForMission(1));
    EXPECT_FALSE(Presets().GetPreselect(1).has_value());
    EXPECT_TRUE(Stored("SettingsRawData").is_null()) << "nothing is written before a change";
}

TEST_F(SettingsTest, TheVolumeIsClampedSavedAtOnceAndSurvivesARestart)
{
    Start();
    // 1.5 is kept as 1 and -0.2 as 0. The last pair, 0.4, lies inside the range, so the restart
    // below reads a value that differs from the default of 1.
    for (const auto& [set, kept] : std::vector<std::pair<float, float>>{{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}})
    {
        SCOPED_TRACE(set);
        Settings().SetSfxVolume(set);
        EXPECT_EQ(Settings().sfxVolume(), kept);
        EXPECT_EQ(Stored("SettingsRawData").at("soundEffectsVolume").get<float>(), kept) << "saved at once";
    }
    Start();
    EXPECT_EQ(Settings().sfxVolume(), 0.4f) << "read back at the next start";
}

TEST_F(SettingsTest, ASquadClosesUpItsEmptySlotsIsReplacedWholeAndSurvivesARestart)
{
    Start();
    Presets().SavePreselect(4, HeroOf("Vanguard"), nullptr, HeroOf("Hawk"));
    EXPECT_EQ(PresetIds(4), (std::vector<std::string>{"Vanguard", "Hawk"})) << "the second wingman moves up";
    EXPECT_EQ(Stored("MissionPreselectsDataRaw"),
              nlohmann::json::parse(R"({"missionSelects": {"4": ["Vanguard", "Hawk"]}})"));
    // A second mission is saved between the two saves of mission 4, so the restart also shows that
    // replacing one squad leaves the other alone.
    Presets().SavePreselect(7, HeroOf("Scout"), HeroOf("Hawk"), HeroOf("Vanguard"));
    // One hero replaces a squad of two. If the slots were merged, Hawk would still be there after
    // the restart.
    Presets().SavePreselect(4, HeroOf("Scout"), nullptr, nullptr);

    Start();
    EXPECT_EQ(PresetIds(4), std::vector<std::string>{"Scout"});
    EXPECT_EQ(PresetIds(7), (std::vector<std::string>{"Scout", "Hawk", "Vanguard"}));
    EXPECT_FALSE(Presets().HasPreselectForMission(5));
}

TEST_F(SettingsTest, AStoredHeroTheRosterNoLongerHasIsLeftOut)
{
    // Written before the first start, so the game meets the squads as data left on the device.
    m_Device.preferences.Set("MissionPreselectsDataRaw",
                             std::string(R"({"missionSelects": {"2": ["Gone", "Scout"], "3": ["Gone"]}})"));
    Start();
    // Gone is dropped and Scout moves up to the first place.
    EXPECT_EQ(PresetIds(2), std::vector<std::string>{"Scout"});
    EXPECT_TRUE(PresetIds(3).empty()) << "a squad of heroes that are gone reads empty, not as no squad";
    EXPECT_TRUE(m_Log.ContainsError("#HeroManager# There is no such hero with id Gone"));
}

} // namespace
