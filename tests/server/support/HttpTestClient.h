#pragma once

#include "server/FormCodec.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace tests
{

// What one transfer gave the client.
struct HttpResult
{
    CURLcode code = CURLE_OK; // CURLE_GOT_NOTHING for a connection closed without a reply, and so on
    long status = 0; // 0 when no reply came
    std::string body;
    std::string contentType;
    std::string error; // curl's own words when code is not CURLE_OK

    // The body as JSON; a discarded value when it is not JSON.
    [[nodiscard]] nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
};

// One libcurl easy handle against one server: transfers reuse its kept-alive connection like the game client
// does. Not thread-safe; give each thread its own.
class HttpTestClient final
{
public:
    // baseUrl: "http://127.0.0.1:<port>"
    explicit HttpTestClient(std::string baseUrl);
    ~HttpTestClient();
    HttpTestClient(const HttpTestClient&) = delete;
    HttpTestClient& operator=(const HttpTestClient&) = delete;

    void SetTimeout(std::chrono::milliseconds timeout);
    // Trusts exactly this PEM certificate for https.
    void SetCertificateAuthority(const std::string& pemFile);

    [[nodiscard]] HttpResult PostForm(const std::string& path, const zentu::server::FormFields& fields);
    [[nodiscard]] HttpResult PostJson(const std::string& path, const nlohmann::json& body);
    [[nodiscard]] HttpResult Get(const std::string& path);
    [[nodiscard]] HttpResult Delete(const std::string& path);
    // headers: further "Name: value" lines; "Host: x" names another host, "Host:" sends none.
    [[nodiscard]] HttpResult Send(const std::string& method, const std::string& path, const std::string& body,
                                  const std::string& contentType, const std::vector<std::string>& headers = {});

    // Connections opened so far; stays at 1 while keep-alive works.
    [[nodiscard]] long ConnectionsOpened() const { return m_ConnectionsOpened; }

private:
    CURL* m_Curl = nullptr;
    std::string m_BaseUrl;
    long m_ConnectionsOpened = 0;
};

} // namespace tests
