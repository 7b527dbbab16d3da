/*
 * Runs the server binary as a child and gathers its stdout and stderr through two pipes, each
 * drained by its own thread. Spawn launches the child and the readers, Start then waits for the
 * ready line, and Stop and Wait reap the child and join the readers. The readers append under
 * m_Mutex and signal m_Changed, which is how Start and Run learn of new output or of the end of
 * both streams.
 */
#include "tests/server/support/ServerProcess.h"

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tests
{

namespace
{

// Generous: a sanitizer build on a busy machine can take a while to come up. Only a broken server waits this long.
constexpr std::chrono::seconds ReadyWait{60};
constexpr std::string_view ReadyPrefix = "listening ";

} // namespace

ServerProcess::~ServerProcess()
{
    if (m_Pid > 0)
        (void)Stop(SIGKILL);
}

void ServerProcess::Spawn(const std::vector<std::string>& arguments)
{
    int output[2];
    int errors[2];
    // Close-on-exec keeps the child from inheriting the raw pipe ends. The copies that dup2 makes
    // on stdout and stderr lose that flag and stay open.
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the pipes for zentu-server");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);

    std::vector<std::string> line{ZENTU_SERVER_BINARY};
    // The shell takes the binary as $0 and the arguments after it as "$@". Thanks to exec the
    // server replaces the shell and keeps its pid, so signals to m_Pid reach the server itself.
    if (m_OpenFileLimit > 0)
        line = {"/bin/sh", "-c", "ulimit -n " + std::to_string(m_OpenFileLimit) + " && exec \"$0\" \"$@\"",
                ZENTU_SERVER_BINARY};
    line.insert(line.end(), arguments.begin(), arguments.end());
    // These pointers refer into the strings of line, so line must not change from here until the
    // spawn.
    std::vector<char*> argv;
    for (std::string& argument : line)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const int spawned = posix_spawn(&m_Pid, line.front().c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's copies of the write ends must be closed, or the readers would not see end of
    // file when the child exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ::close(errors[1]);
    if (spawned != 0)
    {
        ::close(output[0]);
        ::close(errors[0]);
        m_Pid = -1;
        throw std::runtime_error("cannot start " + std::string(ZENTU_SERVER_BINARY));
    }
    m_ReadersDone = 0;
    m_OutputReader = std::thread([this, fd = output[0]] { ReadAll(fd, m_Output); });
    m_ErrorReader = std::thread([this, fd = errors[0]] { ReadAll(fd, m_Errors); });
}

void ServerProcess::ReadAll(int descriptor, std::string& into)
{
    char chunk[4096];
    while (true)
    {
        const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Locked only after the read, so a silent child does not block others from the collected
        // text.
        const std::lock_guard lock(m_Mutex);
        into.append(chunk, static_cast<std::size_t>(got));
        m_Changed.notify_all();
    }
    ::close(descriptor);
    const std::lock_guard lock(m_Mutex);
    ++m_ReadersDone;
    m_Changed.notify_all();
}

bool ServerProcess::Start(const std::vector<std::string>& arguments, std::string& error)
{
    std::vector<std::string> withPort = arguments;
    withPort.insert(withPort.end(), {"--port", "0"});
    Spawn(withPort);

    std::unique_lock lock(m_Mutex);
    const bool ready = m_Changed.wait_for(lock, ReadyWait, [this] {
        const std::size_t at = m_Output.find(ReadyPrefix);
        // Waits for the newline as well, since a chunk may end in the middle of the port. Both
        // readers being done means the output has ended, so a server that exits early is noticed
        // without the full wait.
        return m_ReadersDone == 2 || (at != std::string::npos && m_Output.find('\n', at) != std::string::npos);
    });
    const std::size_t at = m_Output.find(ReadyPrefix);
    if (ready && at != std::string::npos)
    {
        const std::string line = m_Output.substr(at, m_Output.find('\n', at) - at);
        m_Port = std::stoi(line.substr(line.rfind(':') + 1));
        return true;
    }
    error = "zentu-server did not get ready; it printed:\n" + m_Output + m_Errors;
    // Stop joins the readers, which need this mutex to finish, so holding it here would deadlock.
    lock.unlock();
    (void)Stop(SIGKILL);
    return false;
}

ServerProcess::Finished ServerProcess::Stop(int signal)
{
    // The check matters: kill with pid -1 would signal every process the user may signal.
    if (m_Pid > 0)
        ::kill(m_Pid, signal);
    return Wait();
}

ServerProcess::Finished ServerProcess::Wait()
{
    Finished finished;
    if (m_Pid > 0)
    {
        int status = 0;
        while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        // A child killed by SIGKILL, signal 9, gives 137.
        finished.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Once reaped, the pid may be reused by another process, so it is forgotten.
        m_Pid = -1;
    }
    // Joined before the text is copied, so the result holds all that was printed up to end of
    // file.
    if (m_OutputReader.joinable())
        m_OutputReader.join();
    if (m_ErrorReader.joinable())
        m_ErrorReader.join();
    const std::lock_guard lock(m_Mutex);
    finished.output = m_Output;
    finished.errors = m_Errors;
    return finished;
}

std::string ServerProcess::BaseUrl(bool https) const
{
    return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port);
}

std::string ServerProcess::Output() const
{
    const std::lock_guard lock(m_Mutex);
    return m_Output;
}

ServerProcess::Finished ServerProcess::Run(const std::vector<std::string>& arguments)
{
    ServerProcess process;
    process.Spawn(arguments);
    std::unique_lock lock(process.m_Mutex);
    const bool exited = process.m_Changed.wait_for(lock, ReadyWait, [&process] { return process.m_ReadersDone == 2; });
    lock.unlock();
    // A command line that should have been refused but was not leaves a running server behind; end it.
    return exited ? process.Wait() : process.Stop(SIGKILL);
}

} // namespace tests
