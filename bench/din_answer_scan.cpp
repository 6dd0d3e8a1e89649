// The DIN 66019 II receive buffer under noise: how long taking 64 KiB of
// noise into a 120-byte buffer takes per byte, with a request waiting for
// its answer, the buffer taken and scanned as a driver does (Append, then
// Scan), in reads of 64 bytes (the serial line's) and in one read (a
// datagram or a TCP read). Each kind of noise - random bytes, and bytes
// that start or end a frame - is set against one character's time on the
// line at 115200 bit/s: the share of the line's pace the scan takes
// (goal: below 0.02 for every kind).
//
// Usage: bench_din_answer_scan [--seconds S]   (S: time per figure, 0.2 s)

#include "comm/din_answer_scan.h"
#include "comm/din_codec.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBufferSize = 120; // both drivers' receive buffer
constexpr int kNoise = 64 * 1024;
// One character on the line at 115200 bit/s: start bit, 7 data bits,
// parity and stop bit.
constexpr double kCharNs = 10 * 1e9 / 115200;

// Feeds `noise` in reads of `readSize` bytes, over and over for about
// `seconds`, and returns the time per byte. After each read the driver
// scans; when that finds something, or the buffer stops at what it takes
// for an answer, the driver would end the request and empty the buffer;
// so does the run, and the rest of the read goes into the empty buffer,
// so that every byte is taken.
double feed(const std::vector<uint8_t>& noise, int readSize, const DinAnswerScan::TParams& expected,
            double seconds)
{
    uint8_t buffer[kBufferSize];
    long long bytes = 0;
    const auto t0 = Clock::now();
    const auto until = t0 + std::chrono::duration<double>(seconds);
    do {
        int count = 0;
        for (int at = 0; at < int(noise.size()); at += readSize) {
            const int len = std::min(readSize, int(noise.size()) - at);
            for (int taken = 0; taken < len;) {
                taken += DinAnswerScan::Append(buffer, count, kBufferSize, noise.data() + at + taken, len - taken,
                                               &expected);
                TTelData data;
                int error = 0;
                if (DinAnswerScan::Scan(buffer, count, expected, data, error) != DinAnswerScan::TOutcome::None)
                    count = 0;
            }
        }
        bytes += int(noise.size());
    } while (Clock::now() < until);
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 0.2;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--seconds")
            seconds = std::max(0.01, std::atof(argv[i + 1]));

    std::vector<uint8_t> random(kNoise);
    std::mt19937 gen(54);
    for (auto& b : random)
        b = uint8_t(gen());
    // Random noise, then noise of each byte that ends or starts a frame.
    const std::pair<const char*, std::vector<uint8_t>> kinds[] = {
        {"random", random},
        {"ACK", std::vector<uint8_t>(kNoise, DinCodec::ACK)},
        {"NAK", std::vector<uint8_t>(kNoise, DinCodec::NAK)},
        {"EOT", std::vector<uint8_t>(kNoise, DinCodec::EOT)},
        {"STX", std::vector<uint8_t>(kNoise, DinCodec::STX)},
        {"ETX", std::vector<uint8_t>(kNoise, DinCodec::ETX)},
    };

    // A write waits for its acknowledge (request number 5); a read of
    // service 0 for its data frame.
    DinAnswerScan::TParams write;
    write.WantAck = true;
    write.AckId = write.ReqId = 5;
    write.Service = 0;
    DinAnswerScan::TParams read = write;
    read.WantAck = false;
    read.IsRead = true;

    std::printf("time per byte of noise over one character's time at 115200 bit/s (%.1f us)\n", kCharNs / 1000);
    std::printf("%-6s %-9s", "wait", "reads");
    for (const auto& kind : kinds)
        std::printf(" %8s", kind.first);
    std::printf("\n");
    double worst = 0;
    const char* worstKind = "";
    for (const auto& [name, expected] : {std::pair{"write", write}, std::pair{"read", read}}) {
        for (int readSize : {kNoise, 64}) {
            std::printf("%-6s %-9s", name, readSize == kNoise ? "one" : "64 bytes");
            for (const auto& kind : kinds) {
                const double ratio = feed(kind.second, readSize, expected, seconds) / kCharNs;
                std::printf(" %8.5f", ratio);
                if (ratio > worst) {
                    worst = ratio;
                    worstKind = kind.first;
                }
            }
            std::printf("\n");
        }
    }
    std::printf("worst: %.5f (%s noise, %.0f ns per byte; goal: below 0.02)\n", worst, worstKind, worst * kCharNs);
    return 0;
}
