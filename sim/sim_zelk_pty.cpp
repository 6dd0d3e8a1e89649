/*
 * Simulates a slave on a pseudo-terminal that speaks the telegram protocol and can also send
 * requests of its own. start opens the pty and runs run() on the line thread, which polls the
 * master side, the stop descriptor and an eventfd. sendRequest and sendRaw queue telegrams under
 * mutex_ and wake that thread through the eventfd. Received bytes go through onBytes into reader_,
 * and each complete telegram reaches onTelegram. onTelegram logs it, answers requests through a
 * SimFaultShaper, and schedules the answer's chunks. On program time the chunks are sent at once;
 * otherwise they wait in scheduled_ for sendDue.
 */
#include "sim/sim_zelk_pty.h"

#include "sim/sim_clock.h"
#include "sim/sim_fault_shaper.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qelsim {

namespace {
constexpr int kPartialTimeoutMs = 200; // a telegram's rest must follow within this
constexpr int kMaxLog = 10000;

// The answer to a request, as the fault that `shaper` holds makes it.
void answerTelegram(const zelk::Telegram& tel, SimFaultShaper& shaper, const std::shared_ptr<SimInverter>& answerer)
{
    SimRequest req;
    req.address = answerer->address();
    req.service = tel.service;
    req.isWrite = tel.isWrite;
    req.reqId = tel.number;
    req.data = tel.data;
    const SimReply reply = shaper.carryOut(*answerer, req);
    const QByteArray out =
        zelk::buildAnswer(tel.service, tel.isWrite, tel.number, tel.highNibble, reply.status, reply.data);
    if (out.isEmpty())
        return;
    // A stale copy or a foreign number names the request before this one,
    // which has ended: the number after it may be the very next request,
    // already on the line when this answer is late.
    const QByteArray foreign = zelk::buildAnswer(tel.service, tel.isWrite, (tel.number + 13) % 15 + 1,
                                                 tel.highNibble, reply.status, reply.data);
    // The shaper gets the proper answer and the foreign one. (number + 13) % 15 + 1 steps back one
    // within 1..15: 5 gives 4, and 1 gives 15.
    shaper.answer(out, foreign, true);
}
} // namespace

// The eventfd wakes the ppoll in run when a telegram is queued. It is non-blocking so that
// draining it never stalls the thread.
SimZelkPty::SimZelkPty() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    setCharBits(11); // 8 data bits, parity, start and stop bit
}

SimZelkPty::~SimZelkPty()
{
    // The thread is stopped before wakeFd_ is closed, so it no longer polls or reads a closed
    // descriptor.
    stop();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

bool SimZelkPty::start(const QString& linkPath, QString* error)
{
    if (!pty_.open(linkPath, error))
        return false;
    // The thread starts only once the pty is open.
    startThread([this] { run(); });
    return true;
}

int SimZelkPty::sendRequest(int service, bool isWrite, const SimData& data)
{
    int number;
    {
        std::lock_guard lock(mutex_);
        // The number is taken and advanced under mutex_, so concurrent senders get distinct
        // numbers. A build that fails returns -1 and uses no number. After 15 comes 1 (15 % 15 +
        // 1).
        number = nextNumber_;
        const QByteArray t = zelk::buildRequest(service, isWrite, number, master_, data);
        if (t.isEmpty())
            return -1;
        nextNumber_ = nextNumber_ % 15 + 1;
        outgoing_.push_back(t);
        // On its way from now: a virtual clock must not move on before the
        // line thread has sent it.
        simFlow(1);
    }
    const uint64_t one = 1;
    // This wakes the ppoll in run, and run reads the counter back to zero.
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    return number;
}

void SimZelkPty::sendRaw(const QByteArray& bytes)
{
    {
        std::lock_guard lock(mutex_);
        outgoing_.push_back(bytes);
        simFlow(1); // on its way from now, as with sendRequest
    }
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

QList<zelk::Telegram> SimZelkPty::receivedRequests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

QList<zelk::Telegram> SimZelkPty::receivedAnswers() const
{
    std::lock_guard lock(mutex_);
    return answers_;
}

std::optional<zelk::Telegram> SimZelkPty::answerTo(int number) const
{
    std::lock_guard lock(mutex_);
    // Numbers repeat every 15, so the search runs from the newest and returns the latest answer
    // with that number.
    for (auto it = answers_.rbegin(); it != answers_.rend(); ++it)
        if (it->number == number)
            return *it;
    return std::nullopt;
}

void SimZelkPty::run()
{
    const int fd = pty_.masterFd();
    char buf[512];
    while (!stopping()) {
        // Until the next scheduled answer is due, to the microsecond: a
        // millisecond-rounded wait would make every answer late.
        int64_t timeoutNs = 50'000'000;
        // The wait is at most 50 ms, or less when a scheduled chunk falls due sooner. A due time
        // already past clamps to 0, which makes the poll return at once.
        if (!scheduled_.empty()) {
            const auto left = scheduled_.begin()->first - std::chrono::steady_clock::now();
            timeoutNs = std::clamp<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(left).count(), 0,
                                            timeoutNs);
        }
        const timespec timeout{time_t(timeoutNs / 1000000000), long(timeoutNs % 1000000000)};
        pollfd fds[3] = {{fd, POLLIN, 0}, {stopFd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // Any error other than an interrupted wait ends the loop.
        if (::ppoll(fds, 3, &timeout, nullptr) < 0 && errno != EINTR)
            break;
        sendDue();
        if (stopping())
            break;
        if (fds[2].revents & POLLIN) {
            uint64_t v;
            // Draining the counter keeps the next poll from waking at once.
            [[maybe_unused]] ssize_t n = ::read(wakeFd_, &v, sizeof v);
        }
        // The lock is held only while taking one telegram, so senders are not blocked during the
        // paced write. After each write, bytes that came in meanwhile are handled, and the 1 the
        // sender added to the flow is given back.
        for (;;) {
            QByteArray t;
            {
                std::lock_guard lock(mutex_);
                if (outgoing_.empty())
                    break;
                t = outgoing_.front();
                outgoing_.pop_front();
            }
            transmit({{0, t}}, simNow(), [this](const QByteArray& b) { pty_.write(b); }, true);
            handleAsleepBytes([this](const QByteArray& b) { onBytes(b); });
            simFlow(-1);
        }
        const auto now = simNow();
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                // continue skips this round's hang-up and partial-telegram checks.
                handleReceived(QByteArray(buf, int(n)), [this](const QByteArray& b) { onBytes(b); });
                continue;
            }
        }
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            // A half-gathered telegram is dropped, and the 10 ms pause keeps a persisting hang-up
            // from spinning the loop.
            reader_.clear();
            idleMs(10);
        }
        // The rest of a telegram that never came: start afresh.
        if (reader_.pending() > 0 && now - lastRx_ > std::chrono::milliseconds(kPartialTimeoutMs))
            reader_.clear();
    }
    // Telegrams never sent are no longer on their way.
    std::lock_guard lock(mutex_);
    // Each telegram left in the queue had added 1 to the flow; giving those back lets a virtual
    // clock move on.
    simFlow(-long(outgoing_.size()));
    outgoing_.clear();
}

void SimZelkPty::schedule(const std::vector<SimChunk>& chunks, std::chrono::steady_clock::time_point requestEnd)
{
    if (simClock()) {
        transmit(chunks, requestEnd, [this](const QByteArray& b) { pty_.write(b); }, true);
        return;
    }
    // Each delay counts from the end of the previous chunk. For example, a chunk with delay 20 ms
    // and 4 bytes is due at now + 20 ms, and the next delay starts at now + 20 ms + 4 character
    // times.
    auto at = std::max(requestEnd, std::chrono::steady_clock::now());
    for (const SimChunk& c : chunks) {
        at += std::chrono::milliseconds(c.delayMs);
        // An empty chunk queues nothing, but its delay still moves the chunks after it.
        if (!c.bytes.isEmpty())
            scheduled_.emplace(at, c.bytes);
        at += std::chrono::duration_cast<std::chrono::steady_clock::duration>(charTime() * int(c.bytes.size()));
    }
}

void SimZelkPty::sendDue()
{
    // Each due chunk is transmitted with its due time as the request end, so pacing counts from
    // when it was due, not from when it was noticed.
    while (!scheduled_.empty() && scheduled_.begin()->first <= std::chrono::steady_clock::now() && !stopping()) {
        const auto it = scheduled_.begin();
        const QByteArray bytes = it->second;
        const auto due = it->first;
        scheduled_.erase(it);
        transmit({{0, bytes}}, due, [this](const QByteArray& b) { pty_.write(b); }, true);
    }
}

void SimZelkPty::onBytes(const QByteArray& bytes)
{
    const auto now = simNow();
    // rxFirst_ marks the first byte of the telegram now being gathered.
    if (reader_.pending() == 0)
        rxFirst_ = now;
    lastRx_ = now;
    reader_.append(bytes);
    while (auto raw = reader_.next()) {
        // The request end is the first byte's time plus one character time per byte, but never
        // earlier than now. At 11 bits and 9600 baud, 8 bytes give rxFirst_ + 9.17 ms.
        const auto end = std::max<std::chrono::steady_clock::time_point>(
            now, rxFirst_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(charTime() * int(raw->size())));
        onTelegram(*raw, end);
        // A further telegram in the same bytes counts from now.
        rxFirst_ = simNow();
    }
}

void SimZelkPty::onTelegram(const QByteArray& raw, std::chrono::steady_clock::time_point requestEnd)
{
    logFrame(raw);
    const zelk::Telegram tel = zelk::decode(raw);
    {
        std::lock_guard lock(mutex_);
        auto& list = tel.isAnswer ? answers_ : requests_;
        // When a list reaches 10000 entries, its older 5000 are dropped.
        if (list.size() >= kMaxLog)
            list.remove(0, kMaxLog / 2);
        list.append(tel);
    }
    // A broken request is not answered: the master times out.
    if (tel.isAnswer || !tel.checkOk || !tel.lengthOk)
        return;
    // Only the first address listed answers. With no inverter, the telegram stays logged and
    // unanswered.
    const auto addrs = addresses();
    if (addrs.empty())
        return;
    auto inv = inverter(addrs.front());
    if (!inv)
        return;

    SimRequest asked;
    asked.service = tel.service;
    asked.data = tel.data;
    // The fault is taken for the parameter that parameterOf finds in the service and data. The
    // shaper also gets the turnaround and the raw telegram.
    SimFaultShaper shaper(takeFault(inv->address(), parameterOf(asked)), turnaroundMs(), raw);
    if (!shaper.silent())
        answerTelegram(tel, shaper, shaper.answerer(*this, inv));
    // The chunks are scheduled even when the shaper is silent and built no answer.
    schedule(shaper.chunks(), requestEnd);
}

} // namespace qelsim
