#pragma once

#include "engine/platform/HttpForm.h"
#include "engine/platform/HttpTransfer.h"
#include "engine/platform/ICertificateHandler.h"

#include <memory>
#include <string>

namespace engine
{

/// The game's road to HTTP servers. Every call is made on the main thread; transfers advance only inside Pump(),
/// which the owner calls once per frame (in the loop's AfterTimeAdvance phase, so awaiters resume in the same frame),
/// and their results are delivered from there (Cancel delivers at once). Plain http is refused unless the host is a
/// loopback address (127.0.0.0/8, ::1, "localhost"). Destroying the client cancels whatever is still running.
class IHttpClient
{
public:
    virtual ~IHttpClient() = default;

    // Posts the fields as an application/x-www-form-urlencoded UTF-8 body, in list order. timeoutSeconds bounds
    // the whole transfer, connecting included, and counts from the first Pump; 0 or less means no limit. With a
    // certificateHandler an https request trusts the server the handler accepts, in place of the client's own rule,
    // on a connection of its own that no other request shares; it is kept alive until the transfer ends. Plain http
    // to a loopback host ignores it.
    virtual HttpTransfer Post(const std::string& url, const HttpForm& fields, double timeoutSeconds,
                              std::shared_ptr<ICertificateHandler> certificateHandler = nullptr) = 0;
    // Fetches the url; the transfer's Progress() follows the reply body as it arrives.
    virtual HttpTransfer Get(const std::string& url, double timeoutSeconds) = 0;

    // The request stops and its result completes at once as cancelled; an id that has finished, or is unknown, is
    // ignored.
    virtual void Cancel(HttpRequestId id) = 0;
    virtual void CancelAll() = 0;

    // Advances every transfer without blocking and delivers those that ended, oldest request first.
    virtual void Pump() = 0;
};

} // namespace engine
