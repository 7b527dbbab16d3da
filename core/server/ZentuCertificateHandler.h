#pragma once

#include "engine/platform/ICertificateHandler.h"

#include <span>
#include <string>
#include <utility>

namespace zentu
{

// The game server's certificate check, one per request: the transfer goes on only when the server presents the
// pinned certificate itself (the same encoded bytes). Anything else, or a pin that cannot be read, is refused.
class ZentuCertificateHandler final : public engine::ICertificateHandler
{
public:
    explicit ZentuCertificateHandler(std::string pinnedCertificatePem)
        : myCert(std::move(pinnedCertificatePem))
    {
    }

    const std::string myCert; // PEM text, an application setting

    // Logs "Certificate is valid: True" or "... False".
    bool ValidateCertificate(std::span<const unsigned char> certificateData) override;
};

} // namespace zentu
