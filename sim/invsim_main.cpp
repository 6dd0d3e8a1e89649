// invsim: simulated inverters on a pseudo-terminal or a loopback port, for
// scripts and the demo. Prints the path or port on one line, then serves
// until it is killed.

#include "sim/sim_din_net_server.h"
#include "sim/sim_din_pty_server.h"
#include "sim/sim_model.h"
#include "sim/sim_zelk_pty.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace qelsim;

namespace {

using Inverters = std::vector<std::shared_ptr<SimInverter>>;

// The options in the order --help lists them.
struct OptionRow {
    const char* name;
    const char* help;
    // A null valueName makes the option a flag; a null defaultValue means the option has no
    // default.
    const char* valueName = nullptr;
    const char* defaultValue = nullptr;
};

// Each row becomes one QCommandLineOption in setUpParser, in this order.
const OptionRow kOptions[] = {
    {"din", "DIN 66019 II (default)."},
    {"zelk", "Binary telegram (Zelk) line; the first address answers."},
    {"zelk-master", "With --zelk: the simulator is master (its requests carry their number in the high nibble)."},
    {"link", "Symbolic link to the slave at PATH.", "PATH"},
    {"baud", "Pace characters at N bit/s (0: no pacing).", "N", "0"},
    {"turnaround", "Delay before each answer.", "MS", "0"},
    {"addr", "Inverter addresses (default 1).", "A[,A...]", "1"},
    {"config",
     "Inverter type from a configuration source; given more than once, the n-th applies to the n-th address (the "
     "last to the rest).",
     "SOURCE.json"},
    {"cfgid", "Configuration number of inverters without --config.", "N", "1"},
    {"udp", "Serve UDP on PORT (0: a free one).", "PORT"},
    {"tcp", "Serve TCP on PORT (0: a free one).", "PORT"},
    {"host",
     "Loopback address to serve on (UDP default 127.0.0.2, TCP 127.0.0.1); may be given more than once for UDP.",
     "ADDR"},
    {"fault", "Queue a fault (see above).", "SPEC"},
    {"modem", "A dial-up modem in front of the line."},
    {"modem-no-ok", "The modem never answers \"OK\"."},
    {"dial-result", "Modem's answer to the dial command (default \"CONNECT 38400\"; e.g. BUSY, \"NO CARRIER\").",
     "TEXT"},
    {"changing", "Parameters (hex or decimal) whose value steps by one on every read, in every inverter.",
     "P[,P...]"},
    {"signal", "Parameter ADDR of every inverter follows a sine or a ramp (e.g. 0x0105=sine:500:2000:1000).",
     "ADDR=sine|ramp:AMPLITUDE:PERIODMS[:OFFSET]"},
    {"offline-scope", "Offline scope memory: trigger wait and sample count (default 100:100).", "WAITMS:SAMPLES"},
    {"rate-only",
     "DIN on a pseudo-terminal: answer only while the line is set to the --baud rate (a search at another rate "
     "finds nothing)."},
    {"log",
     "DIN on a pseudo-terminal: append one line per request received (address, service, direction, parameter) to "
     "FILE.",
     "FILE"},
};

// Printed by --help; the fault syntax described here is parsed by SimFault::parse.
const char* const kDescription =
    "Simulated inverters for tests and the demo.\n"
    "Prints the pseudo-terminal path (or the port) on one line and serves until killed.\n\n"
    "Fault SPEC: ITEM[+ITEM...][@PARADR][*COUNT], COUNT a number or \"always\"; items:\n"
    "  ok, silence, delay=MS, split[=MS], echo, badcheck, stale, foreignid,\n"
    "  foreignaddr, refuse=N, busy (refuse=6), garbage[=HEX], trail=HEX.\n"
    "Each --fault applies to the next requests in the order given,\n"
    "e.g. --fault busy*3 --fault ok --fault silence; with @PARADR (0x hexadecimal\n"
    "or decimal) only to requests for that parameter, e.g. --fault silence@0x0102*5.";

void setUpParser(QCommandLineParser& p)
{
    p.setApplicationDescription(QString::fromLatin1(kDescription));
    p.addHelpOption();
    for (const OptionRow& row : kOptions) {
        // The value name and the default are set only when the row gives them.
        QCommandLineOption o(QString::fromLatin1(row.name), QString::fromLatin1(row.help));
        if (row.valueName)
            o.setValueName(QString::fromLatin1(row.valueName));
        if (row.defaultValue)
            o.setDefaultValue(QString::fromLatin1(row.defaultValue));
        p.addOption(o);
    }
}

// The option's value; every option is named in kOptions.
QString value(const QCommandLineParser& p, const char* name)
{
    // When the option is absent, the default from kOptions applies; for rows without a default
    // this yields an empty string.
    return p.value(QString::fromLatin1(name));
}

QStringList values(const QCommandLineParser& p, const char* name)
{
    return p.values(QString::fromLatin1(name));
}

bool isSet(const QCommandLineParser& p, const char* name)
{
    return p.isSet(QString::fromLatin1(name));
}

bool checkLine(const QCommandLineParser& p, QString& error)
{
    // Only the first conflict found is reported; the result is true only when error is still
    // empty, so error must be empty on entry.
    if (isSet(p, "udp") && isSet(p, "tcp"))
        error = QStringLiteral("--udp and --tcp exclude each other");
    else if (isSet(p, "zelk") && (isSet(p, "din") || isSet(p, "udp") || isSet(p, "tcp") || isSet(p, "modem")))
        error = QStringLiteral("--zelk runs on a pseudo-terminal only, without modem");
    return error.isEmpty();
}

// What the command line puts on the line, read before it starts.
struct Setup {
    // A reference only, so the parser must outlive this object, as main's parser does.
    const QCommandLineParser& p;
    Inverters inverters;
    std::vector<SimFault> faults;

    // What every line takes: the inverters, the faults and the pacing.
    void applyTo(SimServerBase& line) const
    {
        for (const auto& inv : inverters)
            line.addInverter(inv);
        for (const SimFault& f : faults)
            line.faults().push(f);
        // Baud 0 means no pacing; text that does not parse also yields 0.
        line.setBaudRate(value(p, "baud").toInt());
        line.setTurnaroundMs(value(p, "turnaround").toInt());
    }
};

// One inverter per address, of the type that --config gives it.
bool makeInverters(Setup& s, QString& error)
{
    std::vector<SimModel> models;
    // Every configuration is loaded before any inverter is made, and the first failure aborts.
    for (const QString& source : values(s.p, "config")) {
        SimModel model;
        if (!SimModel::fromJsonFile(source, model, &error))
            return false;
        models.push_back(std::move(model));
    }
    // Addresses are comma-separated, empty items are skipped, and each address must lie in 0..239.
    for (const QString& a : value(s.p, "addr").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = a.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 239) {
            error = QStringLiteral("bad address \"%1\"").arg(a);
            return false;
        }
        // The n-th address takes the n-th model and later addresses take the last one; e.g. two
        // configurations with addresses 1,2,3 use models 0, 1, 1. With no models, --cfgid is used
        // instead.
        const size_t k = std::min(s.inverters.size(), models.size() - (models.empty() ? 0 : 1));
        s.inverters.push_back(models.empty() ? std::make_shared<SimInverter>(n, value(s.p, "cfgid").toInt())
                                             : std::make_shared<SimInverter>(n, models[k]));
    }
    return true;
}

bool setChanging(const Setup& s, QString& error)
{
    for (const QString& a : value(s.p, "changing").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Base 0 accepts both "0x0105" and "261".
        const uint n = a.trimmed().toUInt(&ok, 0);
        if (!ok || n > 0xFFFF) {
            error = QStringLiteral("bad parameter \"%1\"").arg(a);
            return false;
        }
        for (const auto& inv : s.inverters)
            inv->setChangeOnRead(uint16_t(n), true);
    }
    return true;
}

bool setSignals(const Setup& s, QString& error)
{
    for (const QString& spec : values(s.p, "signal")) {
        uint16_t par = 0;
        SimSignal sig;
        if (!SimSignal::parse(spec, par, sig, &error))
            return false;
        for (const auto& inv : s.inverters)
            inv->setSignal(par, sig);
    }
    return true;
}

bool setOfflineScope(const Setup& s, QString& error)
{
    if (!isSet(s.p, "offline-scope"))
        return true;
    // Exactly two colon-separated, non-negative integers are accepted, e.g. "100:100"; a missing
    // item reads as empty and fails toInt.
    const QStringList f = value(s.p, "offline-scope").split(QLatin1Char(':'));
    bool ok1 = false, ok2 = false;
    const int wait = f.value(0).toInt(&ok1);
    const int samples = f.value(1).toInt(&ok2);
    if (f.size() != 2 || !ok1 || !ok2 || wait < 0 || samples < 0) {
        error = QStringLiteral("bad --offline-scope \"%1\"").arg(value(s.p, "offline-scope"));
        return false;
    }
    for (const auto& inv : s.inverters)
        inv->setOfflineScope(std::chrono::milliseconds(wait), samples);
    return true;
}

bool readFaults(Setup& s, QString& error)
{
    for (const QString& spec : values(s.p, "fault")) {
        SimFault f;
        if (!SimFault::parse(spec, f, &error))
            return false;
        // Faults are kept in command-line order; applyTo pushes them in that order, so they apply
        // to successive requests.
        s.faults.push_back(f);
    }
    return true;
}

// A started line and where it serves; no line when it could not start.
struct Line {
    std::unique_ptr<SimServerBase> server;
    QString where;
};

// A line on a pseudo-terminal, at the --link path when one is given.
template <class PtyLine>
Line startOnPty(std::unique_ptr<PtyLine> line, const QCommandLineParser& p, QString& error)
{
    // On failure the Line has a null server and error holds start's message.
    if (!line->start(value(p, "link"), &error))
        return {};
    // The path is read before line is moved into the result.
    QString where = line->path();
    return {std::move(line), where};
}

Line startZelk(const Setup& s, QString& error)
{
    auto z = std::make_unique<SimZelkPty>();
    s.applyTo(*z);
    z->setMaster(isSet(s.p, "zelk-master"));
    return startOnPty(std::move(z), s.p, error);
}

Line startNet(const Setup& s, QString& error)
{
    const QCommandLineParser& p = s.p;
    auto net = std::make_unique<SimDinNetServer>();
    s.applyTo(*net);
    const bool hosts = isSet(p, "host");
    // UDP can serve on several hosts; TCP takes a single host, the last one given.
    const bool ok = isSet(p, "udp")
        ? net->startUdp(quint16(value(p, "udp").toUInt()),
                        hosts ? values(p, "host") : QStringList{QStringLiteral("127.0.0.2")}, &error)
        : net->startTcp(quint16(value(p, "tcp").toUInt()), hosts ? value(p, "host") : QStringLiteral("127.0.0.1"),
                        &error);
    if (!ok)
        return {};
    // port() reports the port actually bound, which matters when 0 was requested.
    QString where = QString::number(net->port());
    return {std::move(net), where};
}

Line startDinPty(const Setup& s, QString& error)
{
    const QCommandLineParser& p = s.p;
    auto pty = std::make_unique<SimDinPtyServer>();
    s.applyTo(*pty);
    pty->setCharBits(10);
    if (isSet(p, "modem")) {
        SimModemSettings m;
        m.enabled = true;
        m.answerOk = !isSet(p, "modem-no-ok");
        if (isSet(p, "dial-result"))
            m.dialResult = value(p, "dial-result").toLatin1();
        pty->setModem(m);
    }
    if (isSet(p, "rate-only"))
        pty->setLineRate(value(p, "baud").toInt());
    if (isSet(p, "log")) {
        // Shared, so the log callback keeps the file open for as long as the callback lives.
        auto file = std::make_shared<QFile>(value(p, "log"));
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            error = QStringLiteral("cannot write %1").arg(value(p, "log"));
            return {};
        }
        pty->setRequestLog([file](const QString& line) {
            file->write(line.toUtf8() + '\n');
            // Flushed after each line so a reader sees every request at once.
            file->flush();
        });
    }
    return startOnPty(std::move(pty), p, error);
}

Line startLine(const Setup& s, QString& error)
{
    // Zelk comes first, then network, then DIN on a pseudo-terminal; checkLine has already
    // rejected combining --zelk with --udp or --tcp.
    if (isSet(s.p, "zelk"))
        return startZelk(s, error);
    if (isSet(s.p, "udp") || isSet(s.p, "tcp"))
        return startNet(s, error);
    return startDinPty(s, error);
}

// The signal handler writes to end 1; a notifier on end 0 wakes the event loop.
int gSignalFd[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    // The handler only writes one byte; the quit itself happens later, in the event loop, when the
    // notifier fires. The write result is ignored.
    [[maybe_unused]] ssize_t n = ::write(gSignalFd[1], &c, 1);
}

// Stop cleanly on SIGTERM and SIGINT so that a link is removed.
void quitOnSignals(QCoreApplication& app)
{
    // If the pair cannot be made, no handlers are installed and the signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalFd) != 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalFd[0], QSocketNotifier::Read, &app);
    // Quitting returns from app.exec(), so main still calls stop on the server.
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
}

int fail(const QString& text)
{
    std::fprintf(stderr, "invsim: %s\n", qPrintable(text));
    // Exit code 2 covers command-line errors and start failures.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("invsim"));
    QCommandLineParser p;
    setUpParser(p);
    // process() exits on --help or on a command-line error.
    p.process(app);

    QString error;
    Setup setup{p, {}, {}};
    // The order matters: inverters must exist before --changing, --signal and --offline-scope are
    // applied to them.
    if (!checkLine(p, error) || !makeInverters(setup, error) || !setChanging(setup, error)
        || !setSignals(setup, error) || !setOfflineScope(setup, error) || !readFaults(setup, error))
        return fail(error);
    const Line line = startLine(setup, error);
    if (!line.server)
        return fail(error);

    quitOnSignals(app);
    // Printed only after the signal handling is set up, and flushed so that a reader on a pipe
    // gets the line immediately.
    std::printf("%s\n", qPrintable(line.where));
    std::fflush(stdout);
    const int rc = app.exec();
    // The server is stopped after the event loop returns.
    line.server->stop();
    return rc;
}
