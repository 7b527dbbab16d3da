#include "core/server/ZentuCertificateHandler.h"

#include "engine/base/Log.h"
#include "engine/platform/X509Certificate.h"

#include <optional>

namespace zentu
{

bool ZentuCertificateHandler::ValidateCertificate(std::span<const unsigned char> certificateData)
{
    const std::optional<engine::X509Certificate> pinned = engine::X509Certificate::FromPem(myCert);
    const std::optional<engine::X509Certificate> presented = engine::X509Certificate::FromDer(certificateData);
    // An unreadable pin trusts nobody; the server module says so once at start-up.
    const bool valid = pinned && presented && *pinned == *presented;
    ENGINE_LOG("Certificate is valid: ", valid ? "True" : "False");
    return valid;
}

} // namespace zentu
