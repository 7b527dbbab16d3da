#pragma once

namespace tests
{

// A loopback port that refuses every connection: bound for the life of the object, so nothing else can take it,
// but never listening.
class RefusingPort final
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    [[nodiscard]] int Port() const { return m_Port; } // 0 when no port could be bound

private:
    int m_Socket;
    int m_Port = 0;
};

} // namespace tests
