/*
 * Maps the command line to an exit code: 2 for a refused line, 0 for help, otherwise whatever
 * Application::Run returns.
 */
#include "app/Application.h"
#include "app/CommandLine.h"

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    // The views point into argv, which lasts for the whole run.
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const zentu::CommandLineResult parsed = zentu::ParseCommandLine(arguments);
    if (!parsed.options)
    {
        std::fprintf(stderr, "zentu: %s\n\n%s", parsed.error.c_str(), zentu::UsageText().c_str());
        return 2;
    }
    if (parsed.options->help)
    {
        std::fputs(zentu::UsageText().c_str(), stdout);
        return 0;
    }
    zentu::Application application(*parsed.options);
    return application.Run();
}
