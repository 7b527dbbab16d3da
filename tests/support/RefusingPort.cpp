/*
 * Keeps a loopback TCP socket bound but never listening, so connections to it are refused until
 * the destructor closes it.
 */
#include "tests/support/RefusingPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tests
{

RefusingPort::RefusingPort()
    : m_Socket(::socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed sin_port makes bind pick a free port; getsockname then reads back which.
    if (m_Socket >= 0 && ::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_Port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (m_Socket >= 0)
        ::close(m_Socket);
}

} // namespace tests
