// Feeds arbitrary bytes to the local server's HTTP request parser as one connection's bytes, arriving in pieces
// whose sizes the first byte picks, and every request it reads to the form decoder (body and query). Whatever the
// bytes, the parser must read requests or fail with a status, and every decoded form must encode and decode back
// to the same fields; anything else, a crash or a sanitizer report is a finding. Seed it with
// tools/fuzz/corpus/http_request.

#include "server/FormCodec.h"
#include "server/HttpParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace
{

void Decode(std::string_view form)
{
    std::string error;
    const std::optional<zentu::server::FormFields> fields = zentu::server::FormCodec::Decode(form, error);
    if (!fields)
    {
        if (error.empty())
            std::abort(); // refused without saying where
        return;
    }
    std::string again;
    const std::optional<zentu::server::FormFields> back =
        zentu::server::FormCodec::Decode(zentu::server::FormCodec::Encode(*fields), again);
    if (!back || *back != *fields)
        std::abort(); // a form the server wrote would not read back
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    zentu::server::HttpParser parser;
    for (std::size_t at = 0; at <= bytes.size(); at += piece)
    {
        parser.Append(bytes.substr(at, piece));
        static_cast<void>(parser.TakeContinueRequest());
        for (;;)
        {
            const zentu::server::HttpParser::Progress progress = parser.Parse();
            if (progress == zentu::server::HttpParser::Progress::Failed)
            {
                if (parser.FailureStatus() < 400 || parser.FailureMessage().empty())
                    std::abort(); // a refusal without a status or a reason
                return 0;
            }
            if (progress == zentu::server::HttpParser::Progress::NeedMore)
                break;
            const zentu::server::HttpRequest request = parser.TakeRequest();
            if (request.body.size() > zentu::server::HttpParser::MaxBodyBytes)
                std::abort();
            static_cast<void>(request.FindHeader("Host"));
            static_cast<void>(request.FindHeader("Content-Type"));
            Decode(request.body);
            Decode(request.query);
        }
    }
    return 0;
}
