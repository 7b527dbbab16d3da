// Feeds arbitrary bytes to the local server as the "buffer" of a processbuffer request from a known account, over
// the test fixtures' tables and a database in memory: the batch reader, each entry's fields and the rules they
// reach. Bytes that begin with '#' carry a batch id too, the text up to the first line break, so that the ids the
// account applied are looked up, recorded and trimmed as well. A batch is never refused for what it holds, and a
// repeat is answered with the first reply, so every reply must be {"id": 1}; anything else, a crash or a sanitizer
// report is a finding. Seed it with tools/fuzz/corpus/process_buffer.

#include "server/GameService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

struct Server
{
    std::unique_ptr<zentu::server::GameService> service;
    std::string token;
};

Server& TheServer()
{
    static Server server = [] {
        zentu::server::GameServiceOptions options;
        options.contentDir = ZENTU_FUZZ_CONTENT_DIR;
        options.seedGiven = true;
        std::string error;
        Server made{zentu::server::GameService::Open(options, error), {}};
        if (!made.service)
            std::abort();
        const zentu::server::GameReply registered =
            made.service->Handle({"/0-1-0/register", "0-1-0", "register", {{"password", "fuzz"}}});
        made.token = registered.body.value("token", "");
        if (made.token.empty())
            std::abort();
        return made;
    }();
    return server;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Server& server = TheServer();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::pair<std::string, std::string>> fields;
    if (!bytes.empty() && bytes.front() == '#')
    {
        const std::size_t lineEnd = bytes.find('\n');
        fields.emplace_back("batchId", std::string(bytes.substr(1, lineEnd - 1))); // to the end without a break
        bytes.remove_prefix(lineEnd == std::string_view::npos ? bytes.size() : lineEnd + 1);
    }
    fields.emplace_back("buffer", std::string(bytes));
    fields.insert(fields.end(), {{"clientVersion", "0.1.0"}, {"variant", "default"}, {"token", server.token}});
    const zentu::server::GameReply reply =
        server.service->Handle({"/0-1-0/processbuffer", "0-1-0", "processbuffer", std::move(fields)});
    if (reply.body != nlohmann::ordered_json{{"id", 1}})
        std::abort(); // refused, or failed, for what a batch held
    return 0;
}
