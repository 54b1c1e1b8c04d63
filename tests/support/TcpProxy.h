#pragma once

#include <QThread>

#include <atomic>
#include <memory>

namespace lumen::test {

// A TCP relay on 127.0.0.1 to another port, on a thread of its own, for the faults of a network: a
// program connects to the relay as if it were the server; stopping the relay drops every connection
// and refuses new ones, as a server that went away does; starting it again on the same port is the
// server coming back. The test's own thread may block in a database call meanwhile.
class TcpProxy
{
public:
    explicit TcpProxy(quint16 target);
    ~TcpProxy();
    TcpProxy(const TcpProxy &) = delete;
    TcpProxy &operator=(const TcpProxy &) = delete;

    // The relay's port; stays the same across stop() and start().
    [[nodiscard]] quint16 port() const { return m_port; }
    bool start();
    void stop();

private:
    class Relay;
    quint16 m_target;
    quint16 m_port = 0;
    QThread m_thread;
    Relay *m_relay = nullptr;
};

} // namespace lumen::test
