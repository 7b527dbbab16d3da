#include "tests/server/support/HttpTestClient.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the game binary with the arguments until its log file holds the line, then stops it as the player's
// terminal would (SIGTERM); the exit code, or -1 when the line never came.
int RunGameUntil(const std::vector<std::string>& arguments, const std::string& logFile, const std::string& line)
{
    std::vector<std::string> command{ZENTU_GAME_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, ZENTU_GAME_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < giveUp)
    {
        seen = ReadFile(logFile).find(line) != std::string::npos;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!seen)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The game binary against the real local server on the shipped content: its first start registers a guest, its
// second logs in with the stored login, and both logs show the player data applied without a secret in any line.
TEST(HeadlessAccount, TheFirstStartRegistersTheSecondLogsInAndNoLogLineHoldsASecret)
{
    tests::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Start(
        {"--db", ":memory:", "--test-mode", "--content", std::string(ZENTU_SOURCE_DIR) + "/content"}, error))
        << error;
    tests::HttpTestClient control(server.BaseUrl());
    tests::TempDir folder;
    const std::string environment = "Local@" + server.BaseUrl();
    const auto run = [&](const std::string& log, const std::string& ready) {
        return RunGameUntil({"--headless", "--realtime", "--server", server.BaseUrl(), "--data-dir",
                             folder.File("data"), "--log", folder.File(log)},
                            folder.File(log), ready);
    };

    // A first start plays the first mission as soon as the player data is there; it runs until the mission's game
    // scene has been initialised and reported.
    ASSERT_EQ(run("first.log", "#ANALYTICS# Analytics event report: mission_start"), 0);
    const std::string first = ReadFile(folder.File("first.log"));
    EXPECT_NE(first.find("#PlayerData# Registering a guest account on " + environment), std::string::npos) << first;
    EXPECT_NE(first.find("#PLENK# Get Data Result = Success, player data = {"), std::string::npos);
    EXPECT_NE(first.find("\"wallet\":{\"soft\":1500,\"hard\":20}"), std::string::npos) << "the wallet was not applied";
    EXPECT_NE(first.find("\"player\":{\"level\":0,\"levelXp\":0}"), std::string::npos);
    EXPECT_NE(first.find("#Energy# Current amount: 30 next energy timestamp: -1"), std::string::npos);
    EXPECT_NE(first.find("#PlayerLevelManager# Data loaded"), std::string::npos);
    EXPECT_NE(first.find("Publishing event of type:MissionLoadingStarted"), std::string::npos);
    EXPECT_NE(first.find("Create Game finished with result Success"), std::string::npos);
    // The system menu's loading overlay: the first start-up's title, then the mission's.
    EXPECT_NE(first.find("#Loading# Show overlay \"Loading\""), std::string::npos) << first;
    EXPECT_NE(first.find("#Loading# Show overlay \"Loading mission 1\""), std::string::npos);
    EXPECT_EQ(first.find("#Loading# Show overlay \"Loading menu\""), std::string::npos);

    ASSERT_EQ(run("second.log", "Scene initialized 'zentuCoreScene'"), 0);
    const std::string second = ReadFile(folder.File("second.log"));
    EXPECT_NE(second.find("#PlayerData# Logging in on " + environment + " with the stored login"), std::string::npos)
        << second;
    EXPECT_EQ(second.find("Registering"), std::string::npos);
    std::vector<std::string> routes;
    for (const nlohmann::json& entry : control.Get("/__test/journal").Json())
        routes.push_back(entry.value("action", std::string()));
    // The first start quits before its batch of the heroes' first powers is due; kept on the device, it goes
    // before the second start's download. The second start brings the menu and plays no mission.
    EXPECT_EQ(routes, (std::vector<std::string>{"register", "getplayerdata", "creategame", "processbuffer",
                                                "getplayerdata"}));

    const nlohmann::json credentials = nlohmann::json::parse(ReadFile(folder.File("data/credentials.json")));
    const nlohmann::json logins = nlohmann::json::parse(credentials.at("PlayerLoginData").get<std::string>());
    const nlohmann::json& login = logins.at("loginData").at(environment);
    for (const char* member : {"token", "password", "hashedId"})
    {
        const std::string secret = login.at(member).get<std::string>();
        ASSERT_FALSE(secret.empty()) << member;
        EXPECT_EQ(first.find(secret), std::string::npos) << "the " << member << " is in the first log";
        EXPECT_EQ(second.find(secret), std::string::npos) << "the " << member << " is in the second log";
    }

    // The shipped settings turn every analytics destination on, written to the data folder's analytics file: the
    // install once, a session at each start, the first start's mission, and no secret in any line.
    const std::string analytics = ReadFile(folder.File("data/Analytics/events.jsonl"));
    std::vector<std::string> engineEvents;
    std::istringstream lines(analytics);
    for (std::string line; std::getline(lines, line);)
    {
        const nlohmann::json entry = nlohmann::json::parse(line);
        if (entry.at("destination") == "engineAnalytics")
            engineEvents.push_back(entry.at("name").get<std::string>());
        if (entry.value("name", std::string()) == "session_start")
        {
            EXPECT_EQ(entry.at("parameters").size(), 6u) << line;
        }
    }
    std::erase(engineEvents, "request_times");
    EXPECT_EQ(engineEvents, (std::vector<std::string>{"game_loading_time", "app_installed", "session_start",
                                                      "mission_start", "game_loading_time", "session_start"}))
        << analytics;
    EXPECT_NE(first.find("#ANALYTICS# Analytics event report: app_installed"), std::string::npos);
    for (const char* member : {"token", "password", "hashedId"})
        EXPECT_EQ(analytics.find(login.at(member).get<std::string>()), std::string::npos)
            << "the " << member << " is in the analytics file";
}

} // namespace
