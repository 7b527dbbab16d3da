#include "server/FormCodec.h"
#include "server/GameService.h"
#include "server/HttpListener.h"
#include "server/HttpParser.h"
#include "server/RequestLog.h"
#include "server/RequestRouter.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace
{

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* into)
{
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

// The whole server in this process on an ephemeral loopback port, with one registered guest. Started once and
// shared by every benchmark thread; the log goes to /dev/null so each request still formats and writes its line.
class BenchServer final
{
public:
    BenchServer()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        const std::filesystem::path source = ZENTU_SOURCE_DIR;
        zentu::server::GameServiceOptions options;
        // The shipped tables when they are all there, for replies of the real size; else the test tables.
        options.contentDir = (source / "content").string();
        options.seedGiven = true;
        std::string error;
        m_Service = zentu::server::GameService::Open(options, error);
        if (!m_Service)
        {
            options.contentDir = (source / "tests" / "server" / "fixtures").string();
            error.clear();
            m_Service = zentu::server::GameService::Open(options, error);
        }
        if (!m_Service)
            throw std::runtime_error("the game service did not open: " + error);
        if (!m_Log.OpenFile("/dev/null", error))
            throw std::runtime_error(error);
        m_Router = std::make_unique<zentu::server::RequestRouter>(*m_Service, m_Log, false);
        m_Listener = std::make_unique<zentu::server::HttpListener>(*m_Router);
        if (!m_Listener->Start({}, error))
            throw std::runtime_error("the listener did not start: " + error);
        m_BaseUrl = "http://" + m_Listener->Address();
        m_ContentDir = options.contentDir;
    }

    [[nodiscard]] const std::string& BaseUrl() const { return m_BaseUrl; }
    [[nodiscard]] const std::string& ContentDir() const { return m_ContentDir; }

    // A new guest's token; empty when the register failed.
    [[nodiscard]] std::string RegisterGuest() const
    {
        const zentu::server::FormFields fields{
            {"password", "guest"}, {"clientVersion", "0.1.0"}, {"variant", ""}, {"timestamp", "0"}, {"token", ""}};
        const nlohmann::json registered =
            nlohmann::json::parse(Post("/0-1-0/register", zentu::server::FormCodec::Encode(fields)), nullptr, false);
        return registered.is_object() ? registered.value("token", "") : std::string();
    }

private:
    std::string Post(const std::string& path, const std::string& body) const
    {
        std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
        std::string reply;
        const std::string url = m_BaseUrl + path;
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
        curl_easy_perform(curl.get());
        return reply;
    }

    std::unique_ptr<zentu::server::GameService> m_Service;
    zentu::server::RequestLog m_Log{false};
    std::unique_ptr<zentu::server::RequestRouter> m_Router;
    std::unique_ptr<zentu::server::HttpListener> m_Listener;
    std::string m_BaseUrl;
    std::string m_ContentDir;
};

BenchServer& Server()
{
    static BenchServer server;
    return server;
}

// Sends one game request after another on a kept-alive connection, the way a game client does; items per second
// add up over the benchmark's threads.
void RunRequests(benchmark::State& state, const std::string& action, const std::string& token)
{
    BenchServer& server = Server();
    const zentu::server::FormFields fields{
        {"clientVersion", "0.1.0"}, {"variant", ""}, {"timestamp", "0"}, {"token", token}};
    const std::string body = zentu::server::FormCodec::Encode(fields);
    const std::string url = server.BaseUrl() + "/0-1-0/" + action;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
    std::string reply;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);

    for (auto _ : state)
    {
        reply.clear();
        long status = 0;
        if (curl_easy_perform(curl.get()) != CURLE_OK ||
            curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
        {
            state.SkipWithError((action + " failed").c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["replyBytes"] =
        benchmark::Counter(static_cast<double>(reply.size()), benchmark::Counter::kAvgThreads);
    if (state.thread_index() == 0)
        state.SetLabel(server.ContentDir());
}

// The figure that matters: each client thread is a player of its own downloading the whole record.
void GetPlayerData(benchmark::State& state)
{
    const std::string token = Server().RegisterGuest();
    if (token.empty())
    {
        state.SkipWithError("register failed");
        return;
    }
    RunRequests(state, "getplayerdata", token);
}

// No account and no database work: what the transport itself costs per request.
void Healthcheck(benchmark::State& state)
{
    RunRequests(state, "healthcheck", "");
}

// A client that sends its request's head a byte at a time, as close to the head's limit as it may: the parser
// must not search the whole head again for every byte.
void TrickledHead(benchmark::State& state)
{
    std::string head = "POST /0-1-0/healthcheck HTTP/1.1\r\nHost: 127.0.0.1:8731\r\n";
    while (head.size() < zentu::server::HttpParser::MaxHeadBytes - 64)
        head += "X-Padding: " + std::to_string(head.size()) + "\r\n";
    head += "Content-Length: 0\r\n\r\n";
    for (auto _ : state)
    {
        zentu::server::HttpParser parser;
        zentu::server::HttpParser::Progress progress = zentu::server::HttpParser::Progress::NeedMore;
        for (std::size_t at = 0; at < head.size() && progress == zentu::server::HttpParser::Progress::NeedMore; ++at)
        {
            parser.Append(std::string_view(head).substr(at, 1));
            progress = parser.Parse();
        }
        if (progress != zentu::server::HttpParser::Progress::Complete)
        {
            state.SkipWithError("the head was not read");
            break;
        }
        benchmark::DoNotOptimize(parser.TakeRequest());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(head.size()));
}

BENCHMARK(GetPlayerData)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
BENCHMARK(Healthcheck)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(TrickledHead);

} // namespace
