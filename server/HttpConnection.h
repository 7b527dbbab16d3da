#pragma once

namespace zentu::server
{

class ByteStream;
class ConnectionSlot;
class RequestRouter;
class StopSignal;

// Serves the requests of one accepted connection, one after another, until the client closes, an idle or read
// time-out passes, a fault drops the connection, or the server stops. Runs on the connection's own thread; the
// stream, router and stop signal outlive it.
class HttpConnection final
{
public:
    // The slot, when given, learns while a request is being handled, so the listener never closes it then.
    HttpConnection(ByteStream& stream, RequestRouter& router, const StopSignal& stop, ConnectionSlot* slot = nullptr);

    void Serve();

private:
    ByteStream& m_Stream;
    RequestRouter& m_Router;
    const StopSignal& m_Stop;
    ConnectionSlot* m_Slot;
};

} // namespace zentu::server
