#pragma once

// The receive buffer's rule byte by byte, without shortcuts, as the yardstick
// for DinAnswerScan::Append: the bytes go in one at a time as the line
// delivered them, the oldest byte dropped whenever the buffer is full, with
// a look (Scan) after each byte dropped and each byte taken, the buffer
// left as each look leaves it. The first look that finds something ends
// the request. How the bytes fell into reads, and how many reads a driver
// appends before it scans, play no part. Shared by the scan's tests and
// its fuzz target.

#include "comm/din_answer_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace DinAnswerScanReference {

// How a request ended: what was found, with the record's data, or the
// buffer and echo flag left when nothing was.
struct TEnd {
    DinAnswerScan::TOutcome Outcome = DinAnswerScan::TOutcome::None;
    int ErrorNumber = 0;
    TTelData Data;
    std::vector<uint8_t> Left;
    bool EchoPending = false;
    bool StoppedWithoutAnswer = false; // Append stopped taking bytes, but Scan found nothing

    bool operator==(const TEnd& o) const
    {
        return Outcome == o.Outcome && ErrorNumber == o.ErrorNumber
            && std::memcmp(Data.Bytes(), o.Data.Bytes(), size_t(TTelData::Size)) == 0
            && Left == o.Left
            && EchoPending == o.EchoPending && StoppedWithoutAnswer == o.StoppedWithoutAnswer;
    }
};

// Cuts Total into parts of the sizes, taken in turn and over again (at
// least 1 each); an empty list makes one part of everything. Cuts the
// bytes into reads, and the reads into the runs a driver appends before
// each Scan.
inline std::vector<int> Cut(int Total, const std::vector<int>& Sizes)
{
    std::vector<int> parts;
    if (Sizes.empty()) {
        if (Total > 0)
            parts.push_back(Total);
        return parts;
    }
    for (int at = 0, i = 0; at < Total; ++i) {
        const int len = std::min(std::max(1, Sizes[size_t(i) % Sizes.size()]), Total - at);
        parts.push_back(len);
        at += len;
    }
    return parts;
}

// P.EchoPending, where set, is left alone: the runs keep their own flag,
// starting from EchoPending.
inline DinAnswerScan::TParams WithOwnEchoFlag(DinAnswerScan::TParams P, bool* Flag)
{
    if (P.EchoPending)
        P.EchoPending = Flag;
    return P;
}

inline TEnd Reference(const std::vector<uint8_t>& Bytes, int Size, const DinAnswerScan::TParams& Params,
                      bool EchoPending)
{
    TEnd end;
    end.EchoPending = EchoPending;
    const DinAnswerScan::TParams p = WithOwnEchoFlag(Params, &end.EchoPending);
    std::vector<uint8_t> buffer;
    const auto look = [&] {
        int count = int(buffer.size());
        int error = 0;
        end.Outcome = DinAnswerScan::Scan(buffer.data(), count, p, end.Data, error);
        buffer.resize(size_t(count));
        end.ErrorNumber = error;
        return end.Outcome != DinAnswerScan::TOutcome::None;
    };
    for (const uint8_t b : Bytes) {
        if (int(buffer.size()) == Size) {
            buffer.erase(buffer.begin());
            if (look())
                return end;
        }
        buffer.push_back(b);
        if (look())
            return end;
    }
    end.Left = buffer;
    return end;
}

// The same through Append as a driver uses it: Bytes in Reads, a run of
// reads appended (Scans gives how many in each run), then one Scan; a
// read that Append does not take whole must leave an answer to find.
inline TEnd ThroughAppend(const std::vector<uint8_t>& Bytes, const std::vector<int>& Reads,
                          const std::vector<int>& Scans, int Size, const DinAnswerScan::TParams& Params,
                          bool EchoPending)
{
    TEnd end;
    end.EchoPending = EchoPending;
    const DinAnswerScan::TParams p = WithOwnEchoFlag(Params, &end.EchoPending);
    std::vector<uint8_t> buffer(static_cast<size_t>(Size));
    int count = 0;
    size_t at = 0;
    size_t read = 0;
    for (const int run : Scans) {
        bool cutShort = false;
        for (int i = 0; i < run && read < Reads.size(); ++i, ++read) {
            const int len = Reads[read];
            const int taken = DinAnswerScan::Append(buffer.data(), count, Size, Bytes.data() + at, len, &p);
            at += size_t(len);
            cutShort = cutShort || taken != len;
        }
        int error = 0;
        end.Outcome = DinAnswerScan::Scan(buffer.data(), count, p, end.Data, error);
        end.ErrorNumber = error;
        if (end.Outcome != DinAnswerScan::TOutcome::None)
            return end;
        if (cutShort) {
            end.StoppedWithoutAnswer = true;
            break;
        }
    }
    end.Left.assign(buffer.begin(), buffer.begin() + count);
    return end;
}

} // namespace DinAnswerScanReference
