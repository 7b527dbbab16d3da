/*
 * Turns the arguments after the program name into one ServerCommandLine, reading them once from
 * left to right and stopping at the first problem with a message in error. An option with a value
 * takes the next argument too; the host and the numbers are checked on the spot, while paths and
 * texts are copied unchecked. Rules that involve two options wait until the loop is done, since
 * options may come in either order. The usage text is written by hand, so a new option has to be
 * added both to the loop and to that text.
 */
#include "server/ServerCommandLine.h"

#include <charconv>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace zentu::server
{

namespace
{

// Accepts text only when the whole of it is one number of the given type; std::from_chars skips no
// blanks and takes no leading plus sign, so " 80" and "+80" give null.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check catches trailing text: "80x" converts to 80 but stops at the x. A number too
    // large for the type comes back as an error code, not as a wrapped value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The loopback form of the host, or null for any other host.
std::optional<std::string> LoopbackHost(std::string_view host)
{
    // inet_pton reads numeric addresses only, so the one accepted name is mapped by hand, without
    // a name lookup.
    if (host == "localhost")
        return std::string("127.0.0.1");
    std::string text(host);
    // Takes off the brackets of the URL form: "[::1]" has 5 characters and keeps the 3 in the
    // middle. The size test leaves "[]" as it is, which then fails as an address.
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
    {
        if ((ntohl(v4.s_addr) >> 24) == 127)
            return text;
        return std::nullopt;
    }
    in6_addr v6{};
    // Longer spellings such as "0:0:0:0:0:0:0:1" are the same address and come back in the short
    // form.
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6))
        return std::string("::1");
    return std::nullopt;
}

} // namespace

std::optional<ServerCommandLine> ServerCommandLine::Parse(std::span<const std::string_view> arguments,
                                                          std::string& error)
{
    ServerCommandLine line;
    // A repeated option overwrites the earlier value, so the last one counts. The help flag does
    // not end the loop, and a bad option after it still fails the parse.
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string_view flag = arguments[i];
        std::optional<std::string_view> value;
        // Moves i onto the value, so the loop's own increment then steps past it: with --port at
        // index 0, i becomes 1 here and 2 for the next option. The argument is taken whatever it
        // looks like, but a missing or empty one is an error.
        const auto needValue = [&](const char* what) {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
            {
                error = std::string(flag) + " needs " + what;
                return false;
            }
            value = arguments[++i];
            return true;
        };
        // Copies the value into a string of the result, which therefore does not depend on the
        // caller's argument views staying alive.
        const auto text = [&](std::string& into, const char* what) {
            if (!needValue(what))
                return false;
            into = std::string(*value);
            return true;
        };

        if (flag == "--help" || flag == "-h")
            line.help = true;
        else if (flag == "--test-mode")
            line.testMode = true;
        else if (flag == "--adopt-unknown-tokens")
            line.game.adoptUnknownTokens = true;
        else if (flag == "--host")
        {
            if (!needValue("a loopback address"))
                return std::nullopt;
            const std::optional<std::string> host = LoopbackHost(*value);
            if (!host)
            {
                error = "--host " + std::string(*value) +
                        " is refused: the server listens on a loopback address only (127.0.0.1 or ::1)";
                return std::nullopt;
            }
            line.host = *host;
        }
        else if (flag == "--port")
        {
            if (!needValue("a port number"))
                return std::nullopt;
            const std::optional<int> port = ParseNumber<int>(*value);
            // Parsing as int lets -1 and 70000 through to this range check, which they fail with
            // the same message as text that is no number.
            if (!port || *port < 0 || *port > 65535)
            {
                error =
                    "--port needs a port number from 0 to 65535 (0 = any free port), not '" + std::string(*value) + "'";
                return std::nullopt;
            }
            line.port = *port;
        }
        else if (flag == "--seed")
        {
            if (!needValue("a whole number"))
                return std::nullopt;
            // The unsigned type makes from_chars refuse a minus sign, so "-1" is an error and does
            // not wrap to a huge seed.
            const std::optional<std::uint64_t> seed = ParseNumber<std::uint64_t>(*value);
            if (!seed)
            {
                error = "--seed needs a whole number from 0, not '" + std::string(*value) + "'";
                return std::nullopt;
            }
            line.game.seed = *seed;
            // Zero is a valid seed, so a separate flag tells a given 0 from no seed at all.
            line.game.seedGiven = true;
        }
        else if (flag == "--db")
        {
            if (!text(line.game.databasePath, "a database file or :memory:"))
                return std::nullopt;
        }
        else if (flag == "--content")
        {
            if (!text(line.game.contentDir, "a folder"))
                return std::nullopt;
        }
        else if (flag == "--sheets")
        {
            if (!text(line.game.sheetsDir, "a folder"))
                return std::nullopt;
        }
        else if (flag == "--variant")
        {
            if (!text(line.game.variant, "a text"))
                return std::nullopt;
        }
        else if (flag == "--bundles")
        {
            if (!text(line.bundlesFolder, "a folder"))
                return std::nullopt;
        }
        else if (flag == "--log")
        {
            if (!text(line.logFile, "a file"))
                return std::nullopt;
        }
        else if (flag == "--tls-cert")
        {
            if (!text(line.tlsCertificateFile, "a PEM certificate file"))
                return std::nullopt;
        }
        else if (flag == "--tls-key")
        {
            if (!text(line.tlsKeyFile, "a PEM key file"))
                return std::nullopt;
        }
        else
        {
            error = "unknown option '" + std::string(flag) + "'";
            return std::nullopt;
        }
    }
    // An empty value was refused above, so an empty string here means that the option was not
    // given. The two sides differ exactly when one file of the pair is missing.
    if (line.tlsCertificateFile.empty() != line.tlsKeyFile.empty())
    {
        error = "--tls-cert and --tls-key go together";
        return std::nullopt;
    }
    return line;
}

std::string ServerCommandLine::Usage()
{
    return "Usage: zentu-server [--host 127.0.0.1] [--port N] [--db FILE|:memory:] [--content DIR]\n"
           "                    [--sheets DIR] [--variant TEXT] [--seed N] [--test-mode]\n"
           "                    [--adopt-unknown-tokens] [--bundles DIR] [--log FILE]\n"
           "                    [--tls-cert C --tls-key K]\n"
           "\n"
           "  --host ADDRESS          loopback address to listen on: 127.0.0.1 (default) or ::1\n"
           "  --port N                port to listen on (default 8731; 0 = any free port, printed when ready)\n"
           "  --db FILE|:memory:      SQLite database of the accounts (default :memory:, lost at exit)\n"
           "  --content DIR           folder with Configurations/*.csv and Server/*.json (default content)\n"
           "  --sheets DIR            override sheets sent to clients and read by the rules\n"
           "  --variant TEXT          configuration variant sent to clients (default: the shipped one)\n"
           "  --seed N                seed of the rewards' random source (default: a random seed)\n"
           "  --test-mode             serve the /__test/ control routes (faults, journal, clock, accounts)\n"
           "  --adopt-unknown-tokens  bind an unknown token to a new account instead of refusing it\n"
           "  --bundles DIR           serve the asset bundles of DIR at /bundles/[<platform>/]<name>\n"
           "  --log FILE              append every log line to FILE too\n"
           "  --tls-cert C --tls-key K  serve https with this PEM certificate and key\n"
           "  --help                  show this text\n"
           "\n"
           "Prints \"listening <address>:<port>\" once ready; stops cleanly on SIGINT or SIGTERM.\n";
}

} // namespace zentu::server
