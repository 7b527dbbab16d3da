#pragma once

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace tests
{

// The real zentu-server binary as a child process: started with "--port 0", ready once it prints
// "listening 127.0.0.1:<port>", stopped with SIGTERM. Collects everything it prints.
class ServerProcess final
{
public:
    // How a finished run ended: its exit code, or 128 + the signal that killed it.
    struct Finished
    {
        int exitCode = -1;
        std::string output; // stdout
        std::string errors; // stderr
    };

    ServerProcess() = default;
    ~ServerProcess(); // kills a server still running
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the binary with the arguments and "--port 0" and waits for the ready line; false with error set
    // (including what the server printed) when it exits or stays silent instead.
    [[nodiscard]] bool Start(const std::vector<std::string>& arguments, std::string& error);
    // Sends the signal and waits for the exit.
    Finished Stop(int signal = SIGTERM);
    // The next Start runs the binary under "ulimit -n descriptors", as a shell started with that limit would.
    void SetOpenFileLimit(int descriptors) { m_OpenFileLimit = descriptors; }

    [[nodiscard]] int Port() const { return m_Port; }
    // "http://127.0.0.1:<port>" (https when asked)
    [[nodiscard]] std::string BaseUrl(bool https = false) const;
    [[nodiscard]] std::string Output() const;

    // Runs the binary with exactly these arguments to its exit (for command lines that must be refused).
    [[nodiscard]] static Finished Run(const std::vector<std::string>& arguments);

private:
    void Spawn(const std::vector<std::string>& arguments);
    void ReadAll(int descriptor, std::string& into);
    [[nodiscard]] Finished Wait();

    pid_t m_Pid = -1;
    int m_Port = 0;
    int m_OpenFileLimit = 0; // 0: the test's own
    std::thread m_OutputReader;
    std::thread m_ErrorReader;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::string m_Output;
    std::string m_Errors;
    int m_ReadersDone = 0;
};

} // namespace tests
