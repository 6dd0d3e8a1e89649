#pragma once

// Inverters behind a DIN 66019 II gateway on the network: frames come as
// UDP datagrams or over TCP connections, on loopback.
//
// On program time (sim_clock.h) a request counts as on its way until the
// line's thread has taken it, and an answer from its sending until the
// program has read it (the program's side tells its reads).

#include "sim/sim_din_frames.h"
#include "sim/sim_din_responder.h"
#include "sim/sim_server_base.h"

#include <QStringList>

#include <map>
#include <memory>

namespace qelsim {

class SimDinNetServer : public SimServerBase {
public:
    SimDinNetServer();
    ~SimDinNetServer() override;

    // UDP: binds `port` (0 = a free one) on each of `hosts` and answers each
    // datagram's sender from the address it was sent to. The product's UDP
    // socket uses the same port number locally, so the simulator must not
    // sit on the product's own address: the default host is 127.0.0.2.
    // More hosts (127.0.0.5 ...) stand for gateways at several addresses.
    bool startUdp(quint16 port = 0, const QStringList& hosts = {QStringLiteral("127.0.0.2")},
                  QString* error = nullptr);
    // TCP: listens on `host`:`port` (0 = a free one); every connection is a
    // line of its own.
    bool startTcp(quint16 port = 0, const QString& host = QStringLiteral("127.0.0.1"), QString* error = nullptr);

    quint16 port() const { return port_; }
    int connectionCount() const;   // TCP connections accepted so far
    int openConnections() const;   // TCP connections open now
    // Closes every open TCP connection (a gateway that drops the line).
    void dropConnections();

private:
    struct Session;
    struct Conn;
    // What reached a socket while the line's thread slept through an
    // answer, handled in turn after it.
    struct Incoming {
        int fd;
        std::string from; // the sender's address (UDP)
        QByteArray bytes;
    };
    void runUdp();
    void runTcp();
    void onBytes(Session& s, const QByteArray& bytes, const std::function<void(const QByteArray&)>& write);
    // A datagram or a connection's bytes as read from the socket.
    void handleUdp(const Incoming& in);
    void handleTcp(const Incoming& in);
    void takeWhileAsleep() override;

    // The line's thread only.
    std::map<std::pair<int, std::string>, std::unique_ptr<Session>> udpSessions_;
    std::vector<Conn> conns_;
    std::vector<Incoming> asleepIn_;

    std::vector<int> udpFds_;
    int listenFd_ = -1;
    quint16 port_ = 0;
    std::atomic<int> accepted_{0};
    std::atomic<int> open_{0};
    std::atomic<bool> drop_{false};
};

} // namespace qelsim
