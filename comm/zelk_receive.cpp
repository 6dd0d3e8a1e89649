#include "comm/zelk_receive.h"

#include <algorithm>
#include <cstring>

using namespace BinCodec;
namespace {
namespace zelk_rx {

using Clock = std::chrono::steady_clock;

// While the inverter sends, CTS and the line's pause are looked at this often.
constexpr auto CtsRecheck = std::chrono::milliseconds(2);

// Byte 0 carries a request number 1 to 15 in one nibble, the other is 0.
bool NumberByte(uint8_t b)
{
    return ((b & 0x0F) == 0) != ((b & 0xF0) == 0);
}

// Length of a complete telegram at `buf` that passes its check, else 0.
int Passing(const uint8_t* buf, int count)
{
    const int len = TelLength(buf, count);
    if (len < 3 || len > MaxTelLen || len > count || Xor(buf, len - 1) != buf[len - 1])
        return 0;
    return len;
}

// Length of a complete telegram at `buf` that holds in every field the
// format fixes: the check byte, a request number in byte 0 and, in an
// answer, a status of 0 to 15. 0 when it does not.
int Sound(const uint8_t* buf, int count)
{
    if (count < 3 || !NumberByte(buf[0]))
        return 0;
    const int len = Passing(buf, count);
    if (len == 0 || ((buf[1] & AnswerBit) != 0 && buf[len - 2] > 15))
        return 0;
    return len;
}

// The bytes from `buf` on are sound telegrams up to the last one.
bool ConfirmedChain(const uint8_t* buf, int count)
{
    while (count > 0) {
        const int len = Sound(buf, count);
        if (len == 0)
            return false;
        buf += len;
        count -= len;
    }
    return true;
}

// First position from `from` on where a confirmed chain starts; 0 when
// none. Where the first telegram of a chain holds the start of another,
// neither is taken: bytes whose XOR is 0 (two equal ones, say) ahead of a
// telegram make one telegram with it that passes its check, and a
// telegram's own bytes may hold such a pair ahead of a chance match.
// A full buffer has no last byte at hand: the port may hold more.
int ConfirmedFrom(const ZelkRxBuffer& rx, int from)
{
    if (rx.Count >= TelBufferSize)
        return 0;
    const auto confirmed = [&rx](int p) { return ConfirmedChain(rx.Bytes + p, rx.Count - p); };
    for (int p = from; p < rx.Count; ++p) {
        if (!confirmed(p))
            continue;
        const int end = p + Sound(rx.Bytes + p, rx.Count - p);
        int q = p + 1;
        while (q < end && !confirmed(q))
            ++q;
        if (q == end)
            return p;
        p = end - 1;
    }
    return 0;
}

class Receiver {
public:
    Receiver(ZelkRxBuffer& rx, ZelkRxLine& line, ZelkResync rule)
        : rx_(rx), line_(line), confirm_(rule == ZelkResync::Confirmed)
    {
    }

    void Run()
    {
        ReadMore();
        // CTS may come on before the first byte does: wait for the byte
        // while CTS stays on.
        const auto firstDeadline = Clock::now() + std::chrono::milliseconds(ZelkRestWaitMs);
        while (rx_.Count == 0 && line_.Sending() && Clock::now() < firstDeadline) {
            line_.WaitForInput(std::min(firstDeadline, Clock::now() + CtsRecheck));
            ReadMore();
        }
        bool resyncing = false;
        while (rx_.Count > 0) {
            const auto deadline = Clock::now() + std::chrono::milliseconds(ZelkRestWaitMs);
            // Byte 1 (and the length byte it names) tell the length.
            int len = TelLength(rx_.Bytes, rx_.Count);
            while (len == LenNeedMore && WaitMore(deadline))
                len = TelLength(rx_.Bytes, rx_.Count);
            if (len <= 0 || len > MaxTelLen) {
                if (confirm_)
                    if (const int p = ConfirmedFrom(rx_, 1)) {
                        Consume(p);
                        continue;
                    }
                // No telegram of this service, a corrupt length byte, or a
                // header that never completed: nothing to hand over; the
                // request concerned ends at its time-out.
                DropBurst();
                return;
            }
            const int inside = AwaitRest(len, deadline);
            if (inside > 0) {
                Consume(inside);
                continue;
            }
            if (rx_.Count < len) {
                rx_.Count = 0; // the rest never came
                return;
            }
            // Out of step after a failure, a telegram must hold in every
            // field the format fixes: the check byte alone passes one in
            // 256 of what lies ahead.
            if (resyncing ? Sound(rx_.Bytes, rx_.Count) == len : Xor(rx_.Bytes, len - 1) == rx_.Bytes[len - 1]) {
                resyncing = false;
                line_.Handover(rx_.Bytes, len);
                Consume(len);
                continue;
            }
            resyncing = confirm_;
            // Failed its check. Where no sound telegram starts right behind
            // it, its length byte may be the broken one: a confirmed
            // telegram at hand (also one that starts inside it) is taken.
            if (confirm_ && !MayStart(len)) {
                if (const int p = ConfirmedFrom(rx_, 1)) {
                    Consume(p);
                    continue;
                }
            }
            Consume(len);
        }
    }

private:
    void ReadMore()
    {
        const int room = TelBufferSize - rx_.Count;
        if (room > 0)
            rx_.Count += line_.Read(rx_.Bytes + rx_.Count, room);
    }

    // Waits up to the deadline for one more byte; false when none came.
    bool WaitMore(Clock::time_point deadline)
    {
        if (rx_.Count >= TelBufferSize || Clock::now() >= deadline || !line_.WaitForInput(deadline))
            return false;
        ReadMore();
        return true;
    }

    // Waits for the telegram at the front to complete (`len` bytes). With
    // confirmation, a confirmed telegram inside it ends the wait once the
    // inverter has stopped sending: returns where it starts (0 otherwise).
    int AwaitRest(int len, Clock::time_point deadline)
    {
        if (!confirm_) {
            while (rx_.Count < len && WaitMore(deadline)) {
            }
            return 0;
        }
        while (rx_.Count < len) {
            const bool stopped = line_.Stopped();
            if (stopped)
                if (const int p = ConfirmedFrom(rx_, 1))
                    return p;
            const auto now = Clock::now();
            if (now >= deadline || rx_.Count >= TelBufferSize)
                break;
            // Until the inverter stops, that is looked for again and again;
            // after it, the wait ends with the next byte or at the deadline.
            if (line_.WaitForInput(stopped ? deadline : std::min(deadline, now + CtsRecheck)))
                ReadMore();
            else if (stopped)
                break;
        }
        return rx_.Count < len ? ConfirmedFrom(rx_, 1) : 0;
    }

    // The bytes from `at` on start a sound telegram, or may still do so
    // when the port holds more than the buffer took.
    bool MayStart(int at) const
    {
        if (Sound(rx_.Bytes + at, rx_.Count - at) > 0)
            return true;
        const int len = TelLength(rx_.Bytes + at, rx_.Count - at);
        return rx_.Count >= TelBufferSize && (len == LenNeedMore || (len > 0 && at + len > rx_.Count));
    }

    void Consume(int n)
    {
        rx_.Count -= n;
        std::memmove(rx_.Bytes, rx_.Bytes + n, static_cast<size_t>(rx_.Count));
        ReadMore();
    }

    // What has no telegram spoils the burst it came in: the rest of it goes
    // too, since bytes the buffer had no room for would otherwise wait in
    // the port and be taken for the start of the next telegram, which the
    // inverter sends under a CTS of its own.
    void DropBurst()
    {
        rx_.Count = 0;
        line_.DropInput();
    }

    ZelkRxBuffer& rx_;
    ZelkRxLine& line_;
    const bool confirm_;
};

} // namespace zelk_rx
} // namespace

void ZelkReceive(ZelkRxBuffer& rx, ZelkRxLine& line, ZelkResync rule)
{
    zelk_rx::Receiver(rx, line, rule).Run();
}
