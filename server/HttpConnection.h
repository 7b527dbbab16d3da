#pragma once

namespace zentu::server
{

class ByteStream;
class RequestRouter;
class StopSignal;

// Serves the requests of one accepted connection, one after another, until the client closes, an idle or read
// time-out passes, a fault drops the connection, or the server stops. Runs on the connection's own thread; the
// stream, router and stop signal outlive it.
class HttpConnection final
{
public:
    HttpConnection(ByteStream& stream, RequestRouter& router, const StopSignal& stop);

    void Serve();

private:
    ByteStream& m_Stream;
    RequestRouter& m_Router;
    const StopSignal& m_Stop;
};

} // namespace zentu::server
