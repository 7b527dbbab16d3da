#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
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

constexpr const char* ReadyLine = "Scene initialized 'zentuCoreScene'";
constexpr auto GiveUp = std::chrono::seconds(30);

pid_t Spawn(const std::string& binary, std::vector<std::string> arguments, const std::string& output)
{
    arguments.insert(arguments.begin(), binary);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + binary);
    return pid;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Waits, polling every 0.2 ms, until the file holds the text; false when that took longer than a broken build would.
bool WaitFor(const std::filesystem::path& file, const std::string& text)
{
    const auto giveUp = std::chrono::steady_clock::now() + GiveUp;
    while (std::chrono::steady_clock::now() < giveUp)
    {
        if (ReadFile(file).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

void Stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// The real local server, started once on the shipped content for every run of the game.
class LocalServer final
{
public:
    LocalServer()
    {
        m_Folder = std::filesystem::temp_directory_path() / ("zentu-cold-start-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
        const std::filesystem::path output = m_Folder / "server.out";
        m_Pid = Spawn(ZENTU_SERVER_BINARY,
                      {"--port", "0", "--db", ":memory:", "--content", std::string(ZENTU_SOURCE_DIR) + "/content"},
                      output.string());
        if (!WaitFor(output, "listening "))
            throw std::runtime_error("zentu-server did not get ready");
        const std::string ready = ReadFile(output);
        const std::size_t at = ready.find("listening ") + std::string("listening ").size();
        m_Url = "http://" + ready.substr(at, ready.find('\n', at) - at);
    }
    ~LocalServer()
    {
        Stop(m_Pid);
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    [[nodiscard]] const std::string& Url() const { return m_Url; }
    [[nodiscard]] const std::filesystem::path& Folder() const { return m_Folder; }

private:
    std::filesystem::path m_Folder;
    pid_t m_Pid = -1;
    std::string m_Url;
};

LocalServer& Server()
{
    static LocalServer server;
    return server;
}

// From the game's process start to the player data applied (the core scene started), headless on the real
// clock against the local server on loopback. A first start registers a guest before its download; a later start
// reuses the data folder of the run before and downloads at once.
void ColdStart(benchmark::State& state, bool firstStart)
{
    LocalServer& server = Server();
    const std::filesystem::path log = server.Folder() / "game.log";
    int run = 0;
    for (auto _ : state)
    {
        const std::filesystem::path data = server.Folder() / ("data-" + std::to_string(firstStart ? run : 0));
        ++run;
        std::filesystem::remove(log);
        const auto started = std::chrono::steady_clock::now();
        const pid_t game = Spawn(
            ZENTU_GAME_BINARY,
            {"--headless", "--realtime", "--server", server.Url(), "--data-dir", data.string(), "--log", log.string()},
            "/dev/null");
        const bool ready = WaitFor(log, ReadyLine);
        const auto applied = std::chrono::steady_clock::now();
        Stop(game);
        if (!ready)
        {
            state.SkipWithError("the game never applied the player data");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(applied - started).count());
    }
}

void ColdStartFirst(benchmark::State& state)
{
    ColdStart(state, true);
}

void ColdStartLater(benchmark::State& state)
{
    // The run before the timed ones makes the login the later starts find.
    ColdStart(state, false);
}

} // namespace

BENCHMARK(ColdStartFirst)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ColdStartLater)->UseManualTime()->Unit(benchmark::kMillisecond);
