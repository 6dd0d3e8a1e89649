/*
 * Turns commprobe's command-line arguments into a ProbeOptions. ParseProbeArgs walks the list with
 * an ArgCursor and looks each argument up in the kArgs table. The matching handler fills the
 * options and moves the cursor past any values it takes. Option handlers set single fields, while
 * the read, write, fbread, fbwrite, pdread and pdwrite handlers append a ProbeCommand, so commands
 * run in the order given and may be mixed with options. All numbers go through ParseProbeNumber.
 * Checks that involve more than one option, such as the bit rate against the protocol, run only
 * after the whole list has been read.
 */
#include "tools/commprobe/probe_options.h"

#include <QRegularExpression>

namespace {

// The names --prot accepts, compared after lowercasing. "din" selects prANSI.
const struct {
    const char* name;
    TProt prot;
} kProts[] = {
    {"din", prANSI}, {"zelk", prZelk}, {"ip", prIP},  {"offline", prOffline},
    {"ibs", prIBS},  {"can", prCAN},   {"pbs", prPBS},
};

// The arguments as a handler sees them: `i` is the argument it handles,
// moved on past the values it takes.
struct ArgCursor {
    const QStringList& args;
    // Index of the argument being handled. A handler that takes values leaves it on its last
    // value, and the loop in ParseProbeArgs then steps to the next argument.
    int i;
    // Refers to the caller's error string, so a message stored by fail reaches ParseProbeArgs'
    // caller directly.
    QString& error;

    const QString& name() const { return args[i]; }
    // Stores the message and returns false, so a handler can end with `return at.fail(...)`.
    bool fail(const QString& text)
    {
        error = text;
        return false;
    }
};

using Handler = bool (*)(ArgCursor&, ProbeOptions&);

// Takes the next argument as a number in the inclusive range lo..hi and stores it through the
// member pointer. For example, "--port 70000" fails because hi is 65535. Every range in kArgs fits
// in an int, so the narrowing never changes a value that passed.
template <int ProbeOptions::*field, int64_t lo, int64_t hi>
bool takeInt(ArgCursor& at, ProbeOptions& opt)
{
    const QString& name = at.name();
    if (at.i + 1 >= at.args.size())
        return at.fail(QStringLiteral("%1 needs a value").arg(name));
    int64_t v = 0;
    // The index is advanced before parsing, so the message below quotes the rejected value rather
    // than the option's name.
    if (!ParseProbeNumber(at.args[++at.i], v) || v < lo || v > hi)
        return at.fail(
            QStringLiteral("%1: \"%2\" is not a number from %3 to %4").arg(name, at.args[at.i]).arg(lo).arg(hi));
    opt.*field = int(v);
    return true;
}

template <QString ProbeOptions::*field>
bool takeText(ArgCursor& at, ProbeOptions& opt)
{
    // Any non-empty next argument is accepted as the value, even one that starts with "--".
    if (at.i + 1 >= at.args.size() || at.args[at.i + 1].isEmpty())
        return at.fail(QStringLiteral("%1 needs a value").arg(at.name()));
    opt.*field = at.args[++at.i];
    return true;
}

bool takeHelp(ArgCursor&, ProbeOptions& opt)
{
    opt.help = true;
    return true;
}

bool takeWaitTout(ArgCursor&, ProbeOptions& opt)
{
    opt.waitTout = true;
    return true;
}

// One handler serves both --udp and --tcp. The one given last decides, setting udp to 1 or 0.
bool takeTransport(ArgCursor& at, ProbeOptions& opt)
{
    opt.udp = at.name() == QLatin1String("--udp") ? 1 : 0;
    return true;
}

bool takeProt(ArgCursor& at, ProbeOptions& opt)
{
    if (at.i + 1 >= at.args.size())
        return at.fail(QStringLiteral("--prot needs a value"));
    // Lowercased so that "--prot CAN" also works. protName keeps the lowercase form, while the
    // error quotes the text as typed.
    const QString name = at.args[++at.i].toLower();
    for (const auto& p : kProts) {
        if (name == QLatin1String(p.name)) {
            opt.prot = p.prot;
            opt.protName = name;
            return true;
        }
    }
    return at.fail(QStringLiteral("--prot: unknown protocol \"%1\"").arg(at.args[at.i]));
}

bool takeBaud(ArgCursor& at, ProbeOptions& opt)
{
    // The range check comes first. The value must then equal the bits of one of the rates from
    // B_1200 to B_115200, so a number inside the range that matches none of them is rejected with
    // the list of accepted rates.
    if (!takeInt<&ProbeOptions::baud, 1, 115200>(at, opt))
        return false;
    for (int b = B_1200; b <= B_115200; ++b)
        if (BaudRateBits(TBaudRate(b)) == opt.baud)
            return true;
    return at.fail(
        QStringLiteral("--baud: %1 is not one of 1200 2400 4800 9600 19200 38400 57600 115200").arg(opt.baud));
}

// Up to `most` numbers that follow the command.
std::vector<int64_t> takeNumbers(ArgCursor& at, int most)
{
    std::vector<int64_t> nums;
    // Stops at the first argument that is not a number, or once `most` numbers are taken. That
    // argument is left for the main loop as the next option or command. For example, in "pdwrite
    // 16 1 2 read 1 2" it takes 16, 1 and 2 and leaves "read" to start the next command.
    while (at.i + 1 < at.args.size() && int(nums.size()) < most) {
        int64_t v = 0;
        if (!ParseProbeNumber(at.args[at.i + 1], v))
            break;
        nums.push_back(v);
        ++at.i;
    }
    return nums;
}

bool inRange(ArgCursor& at, const QString& command, int64_t v, int64_t lo, int64_t hi, const char* what)
{
    // Both bounds are inclusive. A failure reads, for example, "fbwrite: byte 300 out of range".
    if (v >= lo && v <= hi)
        return true;
    return at.fail(QStringLiteral("%1: %2 %3 out of range").arg(command, QLatin1String(what)).arg(v));
}

// Bytes to write, each 0..255.
bool takeBytes(ArgCursor& at, const QString& command, const std::vector<int64_t>& nums, size_t from,
               ProbeCommand& cmd)
{
    // Every number from index `from` on is one byte. The first value outside 0..255 fails the
    // whole command.
    for (size_t k = from; k < nums.size(); ++k) {
        if (!inRange(at, command, nums[k], 0, 255, "byte"))
            return false;
        cmd.bytes.push_back(uint8_t(nums[k]));
    }
    return true;
}

// A command of `kind`: "...read" reads, the others write.
ProbeCommand commandOf(const QString& command, ProbeCommand::Kind kind)
{
    ProbeCommand cmd;
    cmd.kind = kind;
    // "read", "fbread" and "pdread" end in "read" and become reads. Every other command becomes a
    // write.
    cmd.isRead = command.endsWith(QLatin1String("read"));
    return cmd;
}

// fbread FUNC INDEX SUB [LEN]; fbwrite FUNC INDEX SUB BYTE...
bool takeFieldbus(ArgCursor& at, ProbeOptions& opt)
{
    const QString command = at.name();
    ProbeCommand cmd = commandOf(command, ProbeCommand::Fieldbus);
    cmd.service = QelService::Fieldbus;
    // A read takes FUNC INDEX SUB and an optional LENGTH. A write takes FUNC INDEX SUB followed by
    // up to 66 bytes, which commandData places from offset 6 onward. Numbers beyond these limits
    // are left to the main loop, which then reports them as unknown arguments.
    const std::vector<int64_t> nums = takeNumbers(at, cmd.isRead ? 4 : 3 + 66);
    if (nums.size() < 3)
        return at.fail(QStringLiteral("%1 needs FUNC INDEX SUBINDEX").arg(command));
    if (!inRange(at, command, nums[0], 0, 4, "function") || !inRange(at, command, nums[1], 0, 0xFFFF, "index")
        || !inRange(at, command, nums[2], 0, 255, "subindex"))
        return false;
    cmd.func = int(nums[0]);
    cmd.index = int(nums[1]);
    cmd.sub = int(nums[2]);
    // Without a LENGTH, a read keeps the length ProbeCommand starts with.
    if (cmd.isRead && nums.size() > 3) {
        if (!inRange(at, command, nums[3], 0, 255, "length"))
            return false;
        cmd.length = int(nums[3]);
    }
    if (!cmd.isRead) {
        if (!takeBytes(at, command, nums, 3, cmd))
            return false;
        // The length a write sends is its byte count. For example, "fbwrite 0 0x1000 1 5 6" gives
        // func 0, index 4096, sub 1, bytes {5, 6} and length 2.
        cmd.length = int(cmd.bytes.size());
    }
    opt.commands.push_back(cmd);
    return true;
}

// pdread SERVICE; pdwrite SERVICE BYTE...
bool takeProcess(ArgCursor& at, ProbeOptions& opt)
{
    const QString command = at.name();
    ProbeCommand cmd = commandOf(command, ProbeCommand::Process);
    // pdread takes only SERVICE. pdwrite takes SERVICE and at most 8 bytes.
    const std::vector<int64_t> nums = takeNumbers(at, cmd.isRead ? 1 : 1 + 8);
    if (nums.empty())
        return at.fail(QStringLiteral("%1 needs SERVICE").arg(command));
    cmd.service = int(nums[0]);
    // Reads accept services 16 and 17. Writes also accept 48 and 49.
    const bool ok =
        cmd.service == 16 || cmd.service == 17 || (!cmd.isRead && (cmd.service == 48 || cmd.service == 49));
    if (!ok)
        return at.fail(QStringLiteral("%1: service %2 is not process data").arg(command).arg(cmd.service));
    if (!takeBytes(at, command, nums, 1, cmd))
        return false;
    opt.commands.push_back(cmd);
    return true;
}

// read SERVICE PARADR [SET]; write SERVICE PARADR VALUE [SET]
bool takePara(ArgCursor& at, ProbeOptions& opt)
{
    // Unlike takeNumbers, a non-number among the required fields is an error naming the bad text:
    // "read 1 x" fails with `read: "x" is not a number`. Only the optional SET stops quietly at a
    // non-number, so "read 1 2 write 1 2 3" yields two commands.
    const QString command = at.name();
    ProbeCommand cmd = commandOf(command, ProbeCommand::Para);
    const int fixed = cmd.isRead ? 2 : 3;
    std::vector<int64_t> nums;
    while (at.i + 1 < at.args.size() && int(nums.size()) < fixed + 1) {
        int64_t v = 0;
        if (!ParseProbeNumber(at.args[at.i + 1], v)) {
            if (int(nums.size()) < fixed)
                return at.fail(QStringLiteral("%1: \"%2\" is not a number").arg(command, at.args[at.i + 1]));
            break;
        }
        nums.push_back(v);
        ++at.i;
    }
    if (int(nums.size()) < fixed)
        return at.fail(cmd.isRead ? QStringLiteral("read needs SERVICE PARADR [SET]")
                                  : QStringLiteral("write needs SERVICE PARADR VALUE [SET]"));
    cmd.service = int(nums[0]);
    cmd.parAdr = int(nums[1]);
    if (!cmd.isRead)
        cmd.value = nums[2];
    if (int(nums.size()) > fixed)
        cmd.set = int(nums[fixed]);
    // Services -2..255 are accepted. The negative ones are sent as given and handled differently
    // in commandData.
    if (cmd.service < -2 || cmd.service > 255)
        return at.fail(QStringLiteral("%1: service %2 out of range").arg(command).arg(cmd.service));
    if (cmd.parAdr < 0 || cmd.parAdr > 0xFFFF)
        return at.fail(QStringLiteral("%1: parameter address %2 is not 16-bit").arg(command).arg(cmd.parAdr));
    // SET may be -1..255. Without a SET, the value ProbeCommand starts with is checked.
    if (cmd.set < -1 || cmd.set > 255)
        return at.fail(QStringLiteral("%1: set %2 is not -1..255").arg(command).arg(cmd.set));
    opt.commands.push_back(cmd);
    return true;
}

// Maps the exact argument text to its handler. handlerOf returns the first match, and anything not
// listed is an unknown argument.
const struct {
    const char* name;
    Handler handle;
} kArgs[] = {
    {"--help", takeHelp},
    {"-h", takeHelp},
    {"--prot", takeProt},
    {"--device", takeText<&ProbeOptions::device>},
    {"--host", takeText<&ProbeOptions::host>},
    {"--port", takeInt<&ProbeOptions::port, 0, 65535>},
    {"--udp", takeTransport},
    {"--tcp", takeTransport},
    {"--baud", takeBaud},
    {"--timeout", takeInt<&ProbeOptions::timeoutMs, 0, 600000>},
    {"--retries", takeInt<&ProbeOptions::retries, 0, 49>},
    {"--addr", takeInt<&ProbeOptions::addr, 0, 255>},
    {"--cycle", takeInt<&ProbeOptions::cycle, 1, 100000000>},
    {"--card", takeInt<&ProbeOptions::cardNo, 1, 8>},
    {"--card-id", takeText<&ProbeOptions::cardId>},
    // Checked against the protocol's rates once all options are read.
    {"--bitrate", takeInt<&ProbeOptions::bitRate, 1, 12000000>},
    {"--master", takeInt<&ProbeOptions::masterAddr, 0, 125>},
    {"--wait-tout", takeWaitTout},
    {"fbread", takeFieldbus},
    {"fbwrite", takeFieldbus},
    {"pdread", takeProcess},
    {"pdwrite", takeProcess},
    {"read", takePara},
    {"write", takePara},
};

// A case-sensitive, exact comparison. It returns null for anything not in kArgs.
Handler handlerOf(const QString& arg)
{
    for (const auto& row : kArgs)
        if (arg == QLatin1String(row.name))
            return row.handle;
    return nullptr;
}

// The position in this array is the TPbsBaudRate value PbsBaudRateOf returns, so the order must
// follow that enumeration.
constexpr int kPbsRates[] = {9600, 19200, 45450, 93750, 187500, 500000, 750000, 1500000, 3000000, 6000000, 12000000};

// --bitrate against the rates of the protocol chosen.
bool checkBitRate(const ProbeOptions& opt, QString& error)
{
    // A bit rate of 0 or below is not checked at all.
    if (opt.bitRate <= 0)
        return true;
    TPbsBaudRate pbs;
    bool known = false;
    // known becomes true if any CAN rate from index 0 through B_1000K has the same bits as the
    // requested rate.
    for (int b = 0; b <= int(TCanBaudRate::B_1000K); ++b)
        known = known || CanBaudRateBits(TCanBaudRate(b)) == opt.bitRate;
    // With pbs, the rate must be a Profibus DP rate. With every other protocol, including those
    // that have no bit rate, it must be a CAN rate.
    if (opt.prot == prPBS && !PbsBaudRateOf(opt.bitRate, pbs)) {
        error = QStringLiteral("--bitrate: %1 is not a Profibus DP bit rate (9600 19200 45450 93750 187500 "
                               "500000 750000 1500000 3000000 6000000 12000000)")
                    .arg(opt.bitRate);
        return false;
    }
    if (opt.prot != prPBS && !known) {
        error = QStringLiteral("--bitrate: %1 is not a CAN bit rate (5000 .. 1000000)").arg(opt.bitRate);
        return false;
    }
    return true;
}

} // namespace

// Linear search of kPbsRates. For example, 93750 is at position 3 and yields TPbsBaudRate(3). An
// unlisted rate returns false and leaves `out` untouched.
bool PbsBaudRateOf(int bitRate, TPbsBaudRate& out)
{
    for (int i = 0; i < int(std::size(kPbsRates)); ++i)
        if (kPbsRates[i] == bitRate) {
            out = TPbsBaudRate(i);
            return true;
        }
    return false;
}

// Trims blanks and allows one leading sign, followed by either decimal digits or "0x"/"0X" and hex
// digits. The magnitude may be at most 0xFFFFFFFF, and the sign is applied afterwards. For
// example, "-0x10" gives -16 and " 42 " gives 42, while "0x", "1e3", "+-5" and "4294967296" are
// rejected.
bool ParseProbeNumber(const QString& text, int64_t& out)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.mid(1);
    }
    if (t.isEmpty())
        return false;
    bool ok = false;
    qulonglong v = 0;
    if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        if (digits.isEmpty() || !QRegularExpression(QStringLiteral("^[0-9A-Fa-f]+$")).match(digits).hasMatch())
            return false;
        v = digits.toULongLong(&ok, 16);
    } else {
        if (!QRegularExpression(QStringLiteral("^[0-9]+$")).match(t).hasMatch())
            return false;
        v = t.toULongLong(&ok, 10);
    }
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    out = negative ? -int64_t(v) : int64_t(v);
    return true;
}

bool ParseProbeArgs(const QStringList& args, ProbeOptions& opt, QString& error)
{
    // A handler moves at.i over the values it took, and the ++at.i of this loop then moves past
    // the last of them.
    for (ArgCursor at{args, 0, error}; at.i < args.size(); ++at.i) {
        const Handler handle = handlerOf(args[at.i]);
        if (!handle) {
            error = QStringLiteral("unknown argument \"%1\"").arg(args[at.i]);
            return false;
        }
        if (!handle(at, opt))
            return false;
    }
    // With --help, the bit-rate check and the need for a command are skipped, so "--help" alone
    // parses successfully.
    if (opt.help)
        return true;
    if (!checkBitRate(opt, error))
        return false;
    if (opt.commands.empty()) {
        error = QStringLiteral("no command given");
        return false;
    }
    return true;
}

QString ProbeHelpText()
{
    // Static text. It does not depend on the options parsed.
    return QStringLiteral(
        "Usage: commprobe [options] command...\n"
        "\n"
        "Opens a protocol selector with one inverter address on one protocol and\n"
        "exchanges requests with that inverter.\n"
        "\n"
        "Options:\n"
        "  --prot din|zelk|ip|offline|ibs|can|pbs\n"
        "                    protocol of the address (default din). Drivers not\n"
        "                    built yet are reported as not available. The card\n"
        "                    libraries are found through Software\\QEL\\Libraries\n"
        "                    of the settings store (qel-install --library).\n"
        "  --device PATH     serial device for din and zelk: a path such as\n"
        "                    /dev/ttyUSB0 or a pseudo-terminal, or COM1..COM9 as\n"
        "                    mapped by the settings store (Software\\QEL\\Ports)\n"
        "  --host H          IP address or host name (ip)\n"
        "  --port P          IP port (ip)\n"
        "  --udp | --tcp     IP transport (ip)\n"
        "  --baud N          1200 2400 4800 9600 19200 38400 57600 115200\n"
        "  --timeout MS      answer time-out of the driver\n"
        "  --retries N       tries of a synchronous exchange, 0..49\n"
        "  --addr A          inverter address, default 0\n"
        "  --card N          Interbus board number 1..8 (ibs)\n"
        "  --card-id NAME    CAN interface name, e.g. CAN0 (can)\n"
        "  --bitrate N       CAN bit rate, 5000 .. 1000000 (can); Profibus DP bit\n"
        "                    rate 9600 .. 12000000 (pbs)\n"
        "  --master A        Profibus DP master address 0..125 (pbs)\n"
        "  --wait-tout       CAN: answers are held until the time-out (can)\n"
        "  --cycle N         run N exchanges through a scheduler client (the\n"
        "                    commands in turn) and print\n"
        "                    count=N failures=F seconds=T\n"
        "                    (a failure is an answer whose status is not 0)\n"
        "  --help            this text\n"
        "\n"
        "Commands (numbers decimal or 0x-hex; several commands allowed):\n"
        "  read SERVICE PARADR [SET]\n"
        "  write SERVICE PARADR VALUE [SET]\n"
        "  fbread FUNC INDEX SUBINDEX [LENGTH]     service 13 (ibs, can, pbs): FUNC 0 VarAcc,\n"
        "  fbwrite FUNC INDEX SUBINDEX BYTE...     1 Identify, 2 IbsBusInfo, 3 ControlBus,\n"
        "                                          4 CanBusInfo\n"
        "  pdread SERVICE                          process data 16 or 17\n"
        "  pdwrite SERVICE BYTE...                 process data 16, 17, 48 or 49 (at\n"
        "                                          most 8 bytes)\n"
        "SET is the set byte (default 0). A write of service -1 sends VALUE as the\n"
        "16-bit value; other services send it as the 32-bit value.\n"
        "\n"
        "Output, one line per exchange (synchronous, with the driver's retries):\n"
        "  result=R status=S data=HEX\n"
        "R the function result, S the answer's status, HEX the 72 data bytes.\n"
        "\n"
        "Exit status: 0 every exchange had result 0 and status 0; 1 otherwise;\n"
        "2 wrong arguments; 3 the driver could not be opened or is not available.\n");
}
