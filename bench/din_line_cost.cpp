// What the rules of the DIN 66019 II exchange cost and gain, per line kind
// (serial line at 9600 and 115200 bit/s against the paced simulator on a
// pseudo-terminal, UDP, TCP), time-out 100 ms, driver requests one after
// the other (no scheduler):
//
// - clean: reads of service -1 from one inverter, exchanges a second;
// - noisy: the soak's mix (four in ten clean; garbage, stale copies,
//   refusals, broken block checks, answers and refusals 1.1 to 2.9
//   time-outs late, noise that ends a write early ahead of its late
//   acknowledge) on reads and writes of services -1 and 0: exchanges a
//   second, wrong values read, and refused writes reported done;
// - beside a silent one: reads of a live inverter and of an address
//   nobody answers in turn; good reads of the live one a second.
//
// Usage: bench_din_line_cost [--seconds S]   (S per series, default 5)

#include "bench_line.h"
#include "comm/ansi.h"
#include "comm/ip.h"
#include "sim/sim_din_net_server.h"
#include "sim/sim_din_pty_server.h"
#include "sim/sim_noisy_mix.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kTimeOut = 100;
constexpr int kLive = 1;
constexpr int kSilent = 2;

struct TLine {
    const char* name;
    std::unique_ptr<qelsim::SimDinPtyServer> pty;
    std::unique_ptr<qelsim::SimDinNetServer> net;
    qelsim::SimServerBase* sim = nullptr;
    std::unique_ptr<tCustomQelProt> drv;
    std::vector<TRecTel> answers;
};

bool Open(TLine& l, int kind)
{
    QString error;
    if (kind <= 1) {
        l.pty = std::make_unique<qelsim::SimDinPtyServer>();
        if (!l.pty->start({}, &error))
            return false;
        l.pty->setBaudRate(kind == 0 ? 9600 : 115200);
        qputenv("QEL_COM4", l.pty->path().toLocal8Bit());
        auto a = std::make_unique<TAnsi>();
        a->SetComport(Com4);
        a->SetBaudrate(kind == 0 ? B_9600 : B_115200);
        l.drv = std::move(a);
        l.sim = l.pty.get();
    } else {
        l.net = std::make_unique<qelsim::SimDinNetServer>();
        auto ip = std::make_unique<TIp>();
        if (kind == 2) {
            if (!l.net->startUdp(0, {QStringLiteral("127.0.0.2")}, &error))
                return false;
            ip->SetUDP(true);
            ip->SetIpAddress(QStringLiteral("127.0.0.2"));
        } else {
            if (!l.net->startTcp(0, QStringLiteral("127.0.0.1"), &error))
                return false;
            ip->SetUDP(false);
            ip->SetIpAddress(QStringLiteral("127.0.0.1"));
        }
        ip->SetIpPort(l.net->port());
        l.drv = std::move(ip);
        l.sim = l.net.get();
    }
    auto inv = l.sim->addInverter(kLive);
    inv->setValue(0x0101, 5);
    inv->setValue(0x0102, 5);
    l.drv->SetTimeOut(kTimeOut);
    l.drv->SetRetryCnt(1);
    std::vector<TRecTel>* log = &l.answers;
    l.drv->SetOnRspAvail([log](QObject*, TRecTel r) { log->push_back(r); });
    return l.drv->Open() == 0;
}

TRecTel Exchange(TLine& l, bool read, int addr, int service, const TTelData& d)
{
    const size_t before = l.answers.size();
    const int id = read ? l.drv->ReadParaReq(addr, service, d) : l.drv->WriteParaReq(addr, service, d);
    if (id < 1) {
        TRecTel r;
        r.Status = id;
        return r;
    }
    bench::runUntil([&] { return l.answers.size() > before; }, 30, 0.0005);
    return l.answers.size() > before ? l.answers.back() : TRecTel{};
}

TTelData Par(uint16_t par, int service, int32_t value)
{
    TTelData d;
    d.ParAdr = par;
    if (service == QelService::Plain)
        d.ParSet = uint16_t(value);
    else
        d.Value = value;
    return d;
}

double Clean(TLine& l, double seconds)
{
    int n = 0;
    const auto start = bench::Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (bench::Clock::now() < end)
        if (Exchange(l, true, kLive, QelService::Plain, Par(0x0101, -1, 0)).Status == 0)
            ++n;
    return n / std::chrono::duration<double>(bench::Clock::now() - start).count();
}

double BesideSilent(TLine& l, double seconds)
{
    int n = 0;
    const auto start = bench::Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (bench::Clock::now() < end) {
        if (Exchange(l, true, kLive, QelService::Plain, Par(0x0101, -1, 0)).Status == 0)
            ++n;
        Exchange(l, true, kSilent, QelService::Plain, Par(0x0101, -1, 0));
    }
    return n / std::chrono::duration<double>(bench::Clock::now() - start).count();
}

struct TNoisy {
    int exchanges = 0;
    int good = 0;
    int wrongReads = 0;
    int refusedDone = 0;
    double rate = 0;
};

TNoisy Noisy(TLine& l, double seconds)
{
    TNoisy out;
    std::mt19937 rng(69);
    auto inv = l.sim->inverter(kLive);
    const auto start = bench::Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (bench::Clock::now() < end) {
        const qelsim::SimNoisyExchange e = qelsim::nextNoisyExchange(rng, kTimeOut);
        const uint16_t par = e.parAdr;
        const bool read = e.read;
        const int service = e.plain ? QelService::Plain : QelService::ParaSet;
        const int32_t value = e.value;
        l.sim->faults().clear();
        l.sim->faults().push(e.fault);
        const TRecTel r = Exchange(l, read, kLive, service, Par(par, service, value));
        ++out.exchanges;
        if (r.Status != 0)
            continue;
        ++out.good;
        const int32_t got = service == QelService::Plain ? r.Data.ParSet : r.Data.Value;
        if (read && (got != inv->value(par) || (service == QelService::Plain && r.Data.ParAdr != par)))
            ++out.wrongReads;
        if (!read && inv->value(par) != value)
            ++out.refusedDone;
    }
    l.sim->faults().clear();
    out.rate = out.exchanges / std::chrono::duration<double>(bench::Clock::now() - start).count();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QCoreApplication app(argc, argv);
    const double seconds = bench::secondsOption(argc, argv, 5, 1);
    const char* names[] = {"serial 9600", "serial 115200", "UDP", "TCP"};
    std::printf("time-out %d ms, %.0f s per series\n", kTimeOut, seconds);
    std::printf("%-14s %10s %10s %8s %6s %6s %10s\n", "line", "clean/s", "noisy/s", "noisy n", "wrong", "refdone",
                "beside/s");
    for (int kind = 0; kind < 4; ++kind) {
        TLine l;
        if (!Open(l, kind)) {
            std::printf("%-14s could not open\n", names[kind]);
            continue;
        }
        const double clean = Clean(l, seconds);
        const TNoisy noisy = Noisy(l, 2 * seconds);
        // Let what is still on its way pass before the next series.
        bench::runFor(0.5);
        const double beside = BesideSilent(l, seconds);
        std::printf("%-14s %10.1f %10.1f %8d %6d %6d %10.1f\n", names[kind], clean, noisy.rate, noisy.exchanges,
                    noisy.wrongReads, noisy.refusedDone, beside);
        std::fflush(stdout);
        l.drv.reset();
    }
    qunsetenv("QEL_COM4");
    return 0;
}
