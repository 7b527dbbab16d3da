#pragma once

#include "app/CommandLine.h"

namespace zentu
{

// One run of the game: sets up the log, picks the backend, registers the scenes, loads the core scene and
// runs frames until the run's limit or a quit request.
class Application final
{
public:
    static constexpr const char* CoreSceneName = "zentuCoreScene";

    explicit Application(CommandLineOptions options);

    // The process exit code: 0 for a run that went as asked, 1 for one that could not start.
    [[nodiscard]] int Run();

private:
    CommandLineOptions m_Options;
};

} // namespace zentu
