#pragma once

#include <span>

namespace engine
{

/// Decides, for one request, whether the https server it reached may be trusted: asked once per handshake, during
/// the handshake, so a refused server never receives the request. Called on the thread that pumps the client. The
/// handler logs its own verdict; one that throws refuses the server.
class ICertificateHandler
{
public:
    virtual ~ICertificateHandler() = default;
    // The leaf certificate the server presented, DER encoded; true lets the transfer go on.
    virtual bool ValidateCertificate(std::span<const unsigned char> certificateData) = 0;
};

} // namespace engine
