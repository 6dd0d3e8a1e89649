// The DIN 66019 II receive buffer under noise: how long taking 64 KiB of
// noise into a full 120-byte buffer takes per byte, with a request waiting
// for its answer, in reads of 64 bytes (the serial line's) and in one read
// (a datagram or a TCP read). Noise of acknowledge bytes, each of which may
// end a frame, is set against random noise: the ratio says what a burst of
// frame ends costs over noise that seldom holds one (goal: below 2).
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

struct TRun {
    double nsPerByte = 0;
    int answersTaken = 0; // times the buffer stopped at what it took for an answer
};

// Feeds `noise` in reads of `readSize` bytes, over and over for about
// `seconds`. When the buffer stops at what it takes for an answer, the
// driver would evaluate and empty it; so does the run, and the rest of the
// read goes into the empty buffer, so that every byte is taken.
TRun feed(const std::vector<uint8_t>& noise, int readSize, const DinAnswerScan::TParams& expected, double seconds)
{
    uint8_t buffer[kBufferSize];
    TRun run;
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
                if (taken < len) {
                    ++run.answersTaken;
                    count = 0;
                }
            }
        }
        bytes += int(noise.size());
    } while (Clock::now() < until);
    run.nsPerByte = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(bytes);
    return run;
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
    // Acknowledge noise first; then noise of each other byte that starts
    // or ends a frame.
    const std::pair<const char*, std::vector<uint8_t>> kinds[] = {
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

    std::printf("time per byte over that of random noise\n");
    std::printf("%-6s %-9s %12s", "wait", "reads", "random ns/B");
    for (const auto& kind : kinds)
        std::printf(" %7s", kind.first);
    std::printf("\n");
    double worstAck = 0;
    double worstOther = 0;
    for (const auto& [name, expected] : {std::pair{"write", write}, std::pair{"read", read}}) {
        for (int readSize : {64, kNoise}) {
            const double r = feed(random, readSize, expected, seconds).nsPerByte;
            std::printf("%-6s %-9s %12.2f", name, readSize == kNoise ? "one" : "64 bytes", r);
            for (const auto& kind : kinds) {
                const double ratio = feed(kind.second, readSize, expected, seconds).nsPerByte / r;
                std::printf(" %7.2f", ratio);
                double& worst = kind.first == kinds[0].first ? worstAck : worstOther;
                worst = std::max(worst, ratio);
            }
            std::printf("\n");
        }
    }
    std::printf("acknowledge noise over random noise, worst: %.2f (goal: below 2); other noise, worst: %.2f\n",
                worstAck, worstOther);
    return 0;
}
