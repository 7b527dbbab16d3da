/*
 * Sends HTTP requests through one reused curl handle and returns what came back as an HttpResult.
 * PostForm, PostJson, Get and Delete only choose the verb, body and content type; Send does the
 * transfer. Options stick to a curl handle between transfers, so Send sets the ones that vary each
 * time and afterwards clears those that point into its own locals.
 */
#include "tests/server/support/HttpTestClient.h"

#include <mutex>
#include <stdexcept>

namespace tests
{

namespace
{

// Curl calls this once per chunk, so the body grows piece by piece. Returning any count other than
// the bytes received would make curl abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* into)
{
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

} // namespace

HttpTestClient::HttpTestClient(std::string baseUrl)
    : m_BaseUrl(std::move(baseUrl))
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_Curl = curl_easy_init();
    if (m_Curl == nullptr)
        throw std::runtime_error("curl_easy_init failed");
    // Keeps curl from using signals for timeouts, which would be unsafe with several threads in
    // the process.
    curl_easy_setopt(m_Curl, CURLOPT_NOSIGNAL, 1L);
    // Paths go out as a test writes them, "/../" included: the server must refuse them itself.
    curl_easy_setopt(m_Curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(m_Curl, CURLOPT_TIMEOUT_MS, 30000L);
    curl_easy_setopt(m_Curl, CURLOPT_WRITEFUNCTION, &Collect);
}

HttpTestClient::~HttpTestClient()
{
    curl_easy_cleanup(m_Curl);
}

void HttpTestClient::SetTimeout(std::chrono::milliseconds timeout)
{
    curl_easy_setopt(m_Curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
}

void HttpTestClient::SetCertificateAuthority(const std::string& pemFile)
{
    curl_easy_setopt(m_Curl, CURLOPT_CAINFO, pemFile.c_str());
    curl_easy_setopt(m_Curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(m_Curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host in the URL.
    curl_easy_setopt(m_Curl, CURLOPT_SSL_VERIFYHOST, 2L);
}

HttpResult HttpTestClient::PostForm(const std::string& path, const zentu::server::FormFields& fields)
{
    return Send("POST", path, zentu::server::FormCodec::Encode(fields), "application/x-www-form-urlencoded");
}

HttpResult HttpTestClient::PostJson(const std::string& path, const nlohmann::json& body)
{
    return Send("POST", path, body.dump(), "application/json");
}

HttpResult HttpTestClient::Get(const std::string& path)
{
    return Send("GET", path, "", "");
}

HttpResult HttpTestClient::Delete(const std::string& path)
{
    return Send("DELETE", path, "", "");
}

HttpResult HttpTestClient::Send(const std::string& method, const std::string& path, const std::string& body,
                                const std::string& contentType, const std::vector<std::string>& extraHeaders)
{
    HttpResult result;
    const std::string url = m_BaseUrl + path;
    curl_easy_setopt(m_Curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_Curl, CURLOPT_WRITEDATA, &result.body);
    curl_slist* headers = nullptr;
    // Without a type of its own, curl would call a posted body a form; "Content-Type:" sends none.
    headers = curl_slist_append(headers, ("Content-Type:" + (contentType.empty() ? "" : " " + contentType)).c_str());
    for (const std::string& header : extraHeaders)
        headers = curl_slist_append(headers, header.c_str());
    if (method == "GET" || method == "HEAD")
    {
        // Drops a verb left by an earlier request such as DELETE. HTTPGET also switches NOBODY
        // off, so NOBODY has to be set after it for HEAD to work.
        curl_easy_setopt(m_Curl, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(m_Curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(m_Curl, CURLOPT_NOBODY, method == "HEAD" ? 1L : 0L);
    }
    else
    {
        // Curl keeps only the pointer, so body must live until the transfer ends. The explicit
        // size lets a body contain zero bytes. POSTFIELDS makes the request a POST, and other
        // verbs just replace the word sent.
        curl_easy_setopt(m_Curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(m_Curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(m_Curl, CURLOPT_CUSTOMREQUEST, method == "POST" ? nullptr : method.c_str());
    }
    curl_easy_setopt(m_Curl, CURLOPT_HTTPHEADER, headers);
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(m_Curl, CURLOPT_ERRORBUFFER, error);

    result.code = curl_easy_perform(m_Curl);
    result.error = error;
    curl_easy_getinfo(m_Curl, CURLINFO_RESPONSE_CODE, &result.status);
    char* type = nullptr;
    if (curl_easy_getinfo(m_Curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr)
        result.contentType = type;
    long connects = 0;
    curl_easy_getinfo(m_Curl, CURLINFO_NUM_CONNECTS, &connects);
    // Curl reports the new connections of this transfer alone: 1 for the first, 0 for one that
    // reuses it, so the sum stays at 1.
    m_ConnectionsOpened += connects;

    // The header list is about to be freed and the error buffer dies with this call, so the handle
    // must let go of both.
    curl_easy_setopt(m_Curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(m_Curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(m_Curl, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(m_Curl, CURLOPT_NOBODY, 0L);
    curl_slist_free_all(headers);
    return result;
}

} // namespace tests
