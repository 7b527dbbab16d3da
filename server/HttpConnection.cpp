#include "server/HttpConnection.h"

#include "server/ByteStream.h"
#include "server/ConnectionSlot.h"
#include "server/HttpParser.h"
#include "server/RequestRouter.h"
#include "server/StopSignal.h"

#include <algorithm>
#include <chrono>

namespace zentu::server
{

namespace
{

using Clock = ByteStream::Clock;

// A kept-alive connection with no request under way is closed after this long.
constexpr std::chrono::seconds IdleTimeout{60};
// A request must arrive whole within this long of its first byte.
constexpr std::chrono::seconds RequestReadTimeout{30};
constexpr std::chrono::seconds HandshakeTimeout{10};
constexpr std::chrono::seconds WriteTimeout{10};
// While the server stops, a reply under way gets this long to leave.
constexpr std::chrono::seconds StoppingWriteTimeout{1};

constexpr std::string_view ContinueLine = "HTTP/1.1 100 Continue\r\n\r\n";

} // namespace

HttpConnection::HttpConnection(ByteStream& stream, RequestRouter& router, const StopSignal& stop,
                               ConnectionSlot* slot)
    : m_Stream(stream)
    , m_Router(router)
    , m_Stop(stop)
    , m_Slot(slot)
{
}

void HttpConnection::Serve()
{
    if (m_Stream.Handshake(Clock::now() + HandshakeTimeout) != StreamStatus::Ok)
    {
        m_Stream.Drop();
        return;
    }
    const auto writeDeadline = [this] {
        return Clock::now() + (m_Stop.IsTriggered() ? StoppingWriteTimeout : WriteTimeout);
    };

    HttpParser parser;
    while (true)
    {
        HttpParser::Progress progress = parser.Parse();
        Clock::time_point deadline = Clock::now() + (parser.IsIdle() ? IdleTimeout : RequestReadTimeout);
        std::string received;
        while (progress == HttpParser::Progress::NeedMore)
        {
            if (parser.TakeContinueRequest() && m_Stream.Write(ContinueLine, writeDeadline()) != StreamStatus::Ok)
            {
                m_Stream.Drop();
                return;
            }
            const bool wasIdle = parser.IsIdle();
            if (wasIdle && m_Stop.IsTriggered())
            {
                m_Stream.CloseGracefully(false);
                return;
            }
            received.clear();
            const StreamStatus status = m_Stream.Read(received, deadline);
            if (status != StreamStatus::Ok)
            {
                // Between requests that is the normal end of a kept-alive connection; within one, the request is
                // lost either way.
                if (wasIdle && (status == StreamStatus::Closed || status == StreamStatus::TimedOut ||
                                status == StreamStatus::Stopped))
                    m_Stream.CloseGracefully(false);
                else
                    m_Stream.Drop();
                return;
            }
            if (wasIdle)
                deadline = Clock::now() + RequestReadTimeout;
            parser.Append(received);
            progress = parser.Parse();
        }

        if (progress == HttpParser::Progress::Failed)
        {
            const HttpResponse refusal =
                m_Router.RefuseUnreadable(parser.FailureStatus(), parser.FailureMessage(), parser.FailurePath());
            if (m_Stream.Write(refusal.Serialize(false), writeDeadline()) == StreamStatus::Ok)
                m_Stream.CloseGracefully(true);
            else
                m_Stream.Drop();
            return;
        }

        const HttpRequest request = parser.TakeRequest();
        // Busy until the reply has gone: a request under way, and its reply, keep the connection's place.
        if (m_Slot != nullptr)
            m_Slot->SetBusy(true);
        const RouteOutcome outcome =
            m_Router.Route(request, [this](std::chrono::milliseconds duration) { return m_Stop.SleepFor(duration); });
        if (outcome.delivery == Delivery::Close)
        {
            m_Stream.Drop();
            return;
        }
        if (outcome.delivery == Delivery::Hang)
        {
            // Nothing moves on a hung connection: it is as idle as one waiting for its next request.
            if (m_Slot != nullptr)
                m_Slot->SetBusy(false);
            m_Stream.Hold(Clock::now() + outcome.hangTime);
            m_Stream.Drop();
            return;
        }
        if (outcome.delivery == Delivery::Cut)
        {
            // The head promises the whole body; only its start goes out before the connection is dropped.
            const std::string whole = outcome.response.Serialize(false);
            const std::size_t headBytes = whole.size() - outcome.response.body.size();
            const std::size_t sent = headBytes + std::min(outcome.cutBytes, outcome.response.body.size());
            (void)m_Stream.Write(std::string_view(whole).substr(0, sent), writeDeadline());
            m_Stream.Drop();
            return;
        }
        const bool keepAlive = request.keepAlive && !m_Stop.IsTriggered();
        const bool withBody = request.method != "HEAD";
        if (m_Stream.Write(outcome.response.Serialize(keepAlive, withBody), writeDeadline()) != StreamStatus::Ok)
        {
            m_Stream.Drop();
            return;
        }
        if (m_Slot != nullptr)
            m_Slot->SetBusy(false);
        if (!keepAlive)
        {
            m_Stream.CloseGracefully(false);
            return;
        }
    }
}

} // namespace zentu::server
