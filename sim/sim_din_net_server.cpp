/*
 * Serves simulated inverter lines over UDP or TCP. One background thread polls the sockets and
 * feeds each read to a per-line Session: its parser cuts out frames and its responder builds the
 * answer, which goes back through a write callback. Each UDP pair of local socket and sender has
 * its own Session, and so does each TCP connection, so partial frames and the selected inverter
 * address never mix between lines. Input that arrives while the thread waits through an answer is
 * gathered by takeWhileAsleep into asleepIn_ and handled right after the current request. startUdp
 * or startTcp creates the sockets and starts the thread.
 */
#include "sim/sim_din_net_server.h"

#include "sim/sim_clock.h"

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qelsim {

// Parser and responder live together so the address a frame selected stays with the line it came
// in on.
struct SimDinNetServer::Session {
    explicit Session(SimServerBase& bus) : responder(bus) {}
    din::RequestParser parser;
    SimDinResponder responder;
};

struct SimDinNetServer::Conn {
    int fd;
    std::unique_ptr<Session> session;
};

namespace {

// Fills an IPv4 socket address and returns false when host is not a dotted IPv4 literal, because
// inet_pton returns 1 only on success; "localhost", for example, fails.
bool toAddr(const QString& host, quint16 port, sockaddr_in& sa)
{
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    return inet_pton(AF_INET, host.toLatin1().constData(), &sa.sin_addr) == 1;
}

// Reads back the port the kernel chose when port 0 was bound.
quint16 boundPort(int fd)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

// Always returns false so callers can return its result directly; the message reads errno, so it
// must run before any other call can change it.
bool setError(QString* error, const QString& what)
{
    if (error)
        *error = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(strerror(errno)));
    return false;
}

// Counts all bytes as on their way up front, then loops because a stream send may take only part.
// On failure or a closed peer it takes back the unsent rest: 100 bytes with 60 sent gives
// simFlow(-40). MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE.
void sendAll(int fd, const QByteArray& bytes)
{
    int off = 0;
    simFlow(bytes.size());
    while (off < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + off, size_t(bytes.size() - off), MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            simFlow(off - bytes.size());
            return;
        }
        off += int(n);
    }
}

// A datagram goes whole or not at all, so a short or failed sendto takes back the full count.
void sendDatagram(int fd, const sockaddr_in& to, const QByteArray& bytes)
{
    simFlow(bytes.size());
    if (::sendto(fd, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to)
        != bytes.size())
        simFlow(-bytes.size());
}

} // namespace

SimDinNetServer::SimDinNetServer() = default;

SimDinNetServer::~SimDinNetServer()
{
    stop();
    for (int fd : udpFds_)
        ::close(fd);
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

int SimDinNetServer::connectionCount() const { return accepted_; }
int SimDinNetServer::openConnections() const { return open_; }
// Only raises a flag; the TCP thread, which alone touches conns_, closes the connections on its
// next loop pass, within about one 50 ms poll.
void SimDinNetServer::dropConnections() { drop_ = true; }

bool SimDinNetServer::startUdp(quint16 port, const QStringList& hosts, QString* error)
{
    for (const QString& host : hosts) {
        sockaddr_in sa;
        if (!toAddr(host, port, sa)) {
            if (error)
                *error = QStringLiteral("not an IPv4 address: %1").arg(host);
            return false;
        }
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return setError(error, QStringLiteral("socket"));
        // The product binds the same port on its side; both must allow it.
        // A port of the system's choice is taken before that, so that it is
        // one nobody else holds, even shared (simulators of tests running
        // side by side would otherwise take each other's datagrams).
        const int one = 1;
        if (port != 0)
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            ::close(fd);
            return setError(error, QStringLiteral("bind %1:%2").arg(host).arg(port));
        }
        if (port == 0)
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // After the first host, port is no longer 0, so later hosts bind the chosen number
        // directly and set SO_REUSEADDR before binding.
        if (port == 0)
            port = boundPort(fd);
        udpFds_.push_back(fd);
    }
    port_ = port;
    startThread([this] { runUdp(); });
    return true;
}

bool SimDinNetServer::startTcp(quint16 port, const QString& host, QString* error)
{
    sockaddr_in sa;
    if (!toAddr(host, port, sa)) {
        if (error)
            *error = QStringLiteral("not an IPv4 address: %1").arg(host);
        return false;
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        return setError(error, QStringLiteral("socket"));
    const int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        return setError(error, QStringLiteral("bind %1:%2").arg(host).arg(port));
    if (::listen(listenFd_, 8) != 0)
        return setError(error, QStringLiteral("listen"));
    // The port is read back from the socket, so a start with port 0 reports the port actually
    // being listened on.
    port_ = boundPort(listenFd_);
    startThread([this] { runTcp(); });
    return true;
}

// now is taken once before parsing, so every frame cut from this read is answered against its
// arrival time even when earlier answers take long. The loop drains all complete frames and leaves
// a partial one in the parser for the next read.
void SimDinNetServer::onBytes(Session& s, const QByteArray& bytes,
                              const std::function<void(const QByteArray&)>& write)
{
    const auto now = simNow();
    s.parser.append(bytes);
    while (auto frame = s.parser.next()) {
        logFrame(frame->raw);
        transmit(s.responder.respond(*frame), now, write, false);
    }
}

void SimDinNetServer::handleUdp(const Incoming& in)
{
    // The key pairs the receiving socket with the sender's raw address bytes, so a new sender gets
    // a fresh Session on its first datagram.
    auto& s = udpSessions_[{in.fd, in.from}];
    if (!s)
        s = std::make_unique<Session>(*this);
    sockaddr_in to{};
    // The address was stored as a byte string; min bounds the copy when the stored address is
    // shorter.
    std::memcpy(&to, in.from.data(), std::min(in.from.size(), sizeof to));
    onBytes(*s, in.bytes, [fd = in.fd, to](const QByteArray& b) { sendDatagram(fd, to, b); });
}

void SimDinNetServer::handleTcp(const Incoming& in)
{
    // Bytes for a connection that was closed in the meantime are dropped.
    auto it = std::find_if(conns_.begin(), conns_.end(), [&](const Conn& c) { return c.fd == in.fd; });
    if (it != conns_.end())
        onBytes(*it->session, in.bytes, [fd = in.fd](const QByteArray& b) { sendAll(fd, b); });
}

// Without blocking, drains what already sits on the UDP sockets, or on the TCP connections when
// there is no UDP socket, and takes those bytes off the on-the-way count. The line's loop then
// handles them in arrival order.
void SimDinNetServer::takeWhileAsleep()
{
    char buf[2048];
    const bool udp = !udpFds_.empty();
    std::vector<int> fds = udpFds_;
    if (!udp) {
        for (const Conn& c : conns_)
            fds.push_back(c.fd);
    }
    for (int fd : fds) {
        for (;;) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = udp ? ::recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len)
                                  : ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            // A connection's end is left to the line's loop.
            if (n <= 0)
                break;
            // TCP entries carry no sender, only the connection's descriptor.
            asleepIn_.push_back({fd, udp ? std::string(reinterpret_cast<const char*>(&from), len) : std::string(),
                                 QByteArray(buf, int(n))});
            simFlow(-n);
        }
    }
}

void SimDinNetServer::runUdp()
{
    std::vector<pollfd> fds;
    char buf[2048];
    while (!stopping()) {
        fds.clear();
        for (int fd : udpFds_)
            fds.push_back({fd, POLLIN, 0});
        fds.push_back({stopFd(), POLLIN, 0});
        // The 200 ms timeout lets stopping() be checked again even without a wake on the stop
        // descriptor; EINTR simply loops again.
        if (::poll(fds.data(), nfds_t(fds.size()), 200) < 0 && errno != EINTR)
            break;
        // The last pollfd is the stop descriptor, so i + 1 < size visits only the datagram
        // sockets.
        for (size_t i = 0; i + 1 < fds.size() && !stopping(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(fds[i].fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0)
                continue;
            // One line per (local socket, sender).
            const Incoming in{fds[i].fd, std::string(reinterpret_cast<const char*>(&from), len), QByteArray(buf, int(n))};
            // One extra unit stays counted while this request and everything queued behind it are
            // handled, and is released only at the end.
            simFlow(1);
            simFlow(-n);
            handleUdp(in);
            // asleepIn_ fills while answers are being sent, so it is drained oldest first after
            // each request, before polling again.
            while (!asleepIn_.empty() && !stopping()) {
                const Incoming next = std::move(asleepIn_.front());
                asleepIn_.erase(asleepIn_.begin());
                handleUdp(next);
            }
            simFlow(-1);
        }
    }
}

void SimDinNetServer::runTcp()
{
    std::vector<pollfd> fds;
    char buf[2048];
    auto closeAll = [&] {
        for (Conn& c : conns_)
            ::close(c.fd);
        conns_.clear();
        open_ = 0;
    };
    while (!stopping()) {
        // exchange reads and clears the flag in one step, so one dropConnections call drops the
        // lines once.
        if (drop_.exchange(false))
            closeAll();
        fds.clear();
        // Index 0 is the listener and index 1 the stop descriptor; connections start at index 2,
        // which the loop below relies on.
        fds.push_back({listenFd_, POLLIN, 0});
        fds.push_back({stopFd(), POLLIN, 0});
        for (const Conn& c : conns_)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), nfds_t(fds.size()), 50) < 0 && errno != EINTR)
            break;
        if (stopping())
            break;
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                const int one = 1;
                // Nagle's delay is turned off so small answer chunks leave when sent, keeping
                // their timing.
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                conns_.push_back({fd, std::make_unique<Session>(*this)});
                ++accepted_;
                ++open_;
            }
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // Looked up by descriptor, since conns_ may have changed after the poll set was built.
            auto it = std::find_if(conns_.begin(), conns_.end(), [&](const Conn& c) { return c.fd == fds[i].fd; });
            if (it == conns_.end())
                continue;
            const ssize_t n = ::recv(it->fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                simFlow(1);
                simFlow(-n);
                handleTcp({it->fd, {}, QByteArray(buf, int(n))});
                while (!asleepIn_.empty() && !stopping()) {
                    const Incoming next = std::move(asleepIn_.front());
                    asleepIn_.erase(asleepIn_.begin());
                    handleTcp(next);
                }
                simFlow(-1);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                ::close(it->fd);
                // A read of 0 is an orderly close; EAGAIN and EINTR keep the connection for the
                // next poll.
                conns_.erase(it);
                --open_;
            }
        }
    }
    // Whatever is still open is closed once the thread leaves its loop.
    closeAll();
}

} // namespace qelsim
