#pragma once

// The system's cpp-httplib is built with TLS; every file that includes it must see the same classes.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace tests
{

class HttpTestCertificate;

// A cpp-httplib server on 127.0.0.1 and a free port, answering on a thread of its own from Start() until it is
// destroyed. Add handlers through Routes() before Start(). With a certificate it speaks https.
class HttpTestServer final
{
public:
    HttpTestServer();
    explicit HttpTestServer(const HttpTestCertificate& certificate);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    [[nodiscard]] httplib::Server& Routes() { return *m_Server; }
    // Binds and starts answering; false (and a test failure) when the server could not start.
    [[nodiscard]] bool Start();
    // "http://127.0.0.1:<port>" + path, or https for a TLS server.
    [[nodiscard]] std::string Url(const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> m_Server;
    std::thread m_Thread;
    std::string m_Scheme;
    int m_Port = 0;
};

} // namespace tests
