#include "settings_store.h"

#include "platform/file_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr char kHeader[] = "Windows Registry Editor Version 5.00";

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// True when `path` lies strictly below `parent`.
bool isBelow(const QString& path, const QString& parent)
{
    return path.size() > parent.size() + 1 && path.at(parent.size()) == u'\\'
        && sameName(path.left(parent.size()), parent);
}

QString escaped(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (QChar c : s) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

// Reads a quoted string starting at text[pos] == '"'. On success `pos` is
// just past the closing quote.
bool unquote(const QString& text, qsizetype& pos, QString& out)
{
    out.clear();
    qsizetype i = pos + 1;
    while (i < text.size()) {
        QChar c = text.at(i);
        if (c == u'"') {
            pos = i + 1;
            return true;
        }
        if (c == u'\\' && i + 1 < text.size()
            && (text.at(i + 1) == u'\\' || text.at(i + 1) == u'"')) {
            out += text.at(i + 1);
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    return false;
}

QString decodeFile(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE")) {  // a Windows export in UTF-16LE
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return dec(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

} // namespace

SettingsStore::SettingsStore(QString filePath) : path_(std::move(filePath)) {}

QString SettingsStore::defaultPath()
{
    QString over = qEnvironmentVariable("QEL_REGISTRY");
    if (!over.isEmpty())
        return over;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/qel/registry.reg");
}

const QString& SettingsStore::rootKey()
{
    static const QString root = QStringLiteral("HKEY_CURRENT_USER\\");
    return root;
}

QString SettingsStore::normalizeKey(const QString& key)
{
    // Until nothing changes: dropping a backslash at either end can bare a
    // blank there (" \\A", "A \\"), which the reader trims off the bracketed
    // path, so a single pass would write a key that reads back as another.
    QString out = key;
    for (;;) {
        QString next;
        next.reserve(out.size());
        for (QChar c : out.trimmed()) {
            if (c == u'\\' && (next.isEmpty() || next.endsWith(u'\\')))
                continue;
            next += c;
        }
        while (next.endsWith(u'\\'))
            next.chop(1);
        if (next == out)
            return out;
        out = next;
    }
}

int SettingsStore::findKey(const QList<Key>& keys, const QString& path)
{
    for (int i = 0; i < keys.size(); ++i)
        if (sameName(keys[i].path, path))
            return i;
    return -1;
}

int SettingsStore::findValue(const Key& key, const QString& name)
{
    for (int i = 0; i < key.values.size(); ++i)
        if (sameName(key.values[i].name, name))
            return i;
    return -1;
}

bool SettingsStore::parse(const QByteArray& bytes, QList<Key>& out)
{
    out.clear();
    const QStringList lines = decodeFile(bytes).split(u'\n');
    int current = -1;  // index into out, -1: outside any key
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            QString path = t.mid(1, t.size() - 2).trimmed();
            if (path.startsWith(u'-')) {  // a deletion entry of an import file
                current = -1;
                continue;
            }
            // Normalized before and after the root goes, so that blanks or
            // backslashes in front of the root do not keep it in the path.
            path = normalizeKey(path);
            if (path.startsWith(rootKey(), Qt::CaseInsensitive))
                path = normalizeKey(path.mid(rootKey().size()));
            if (path.isEmpty()) {
                current = -1;
                continue;
            }
            current = findKey(out, path);
            if (current < 0) {
                out.append(Key{path, {}});
                current = int(out.size()) - 1;
            }
            continue;
        }
        if (current < 0 || (t.at(0) != u'"' && t.at(0) != u'@'))
            continue;  // not a value line: nothing the store can keep

        Value v;
        qsizetype pos = 0;
        if (t.at(0) == u'@') {
            pos = 1;
        } else if (!unquote(t, pos, v.name)) {
            continue;
        }
        while (pos < t.size() && t.at(pos).isSpace())
            ++pos;
        if (pos >= t.size() || t.at(pos) != u'=')
            continue;
        ++pos;
        while (pos < t.size() && t.at(pos).isSpace())
            ++pos;
        QString data = t.mid(pos);

        bool typed = false;
        if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const QString hex = data.mid(6).trimmed();
            bool ok = false;
            const quint32 d = hex.toUInt(&ok, 16);
            if (ok && !hex.isEmpty() && hex.size() <= 8) {
                v.type = Type::Dword;
                v.dword = d;
                typed = true;
            }
        } else if (data.startsWith(u'"')) {
            qsizetype p = 0;
            QString s;
            if (unquote(data, p, s) && data.mid(p).trimmed().isEmpty()) {
                v.type = Type::String;
                v.text = s;
                typed = true;
            }
        }
        if (!typed) {
            // Kept as found, with its continuation lines.
            v.type = Type::Other;
            v.raw = data;
            while (v.raw.endsWith(u'\\') && n + 1 < lines.size()) {
                QString next = lines[n + 1];
                // Every carriage return at the end goes, as with the first
                // line: the writer ends lines with LF alone, so a kept one
                // would be lost on the next reading.
                while (next.endsWith(u'\r'))
                    next.chop(1);
                // A blank line ends the value: the writer puts one after
                // every key, and a value whose last line ends in a
                // backslash would take it in and grow by a line per save.
                if (next.trimmed().isEmpty())
                    break;
                ++n;
                v.raw += u'\n' + next;
            }
        }
        Key& key = out[current];
        const int at = findValue(key, v.name);
        if (at >= 0)
            key.values[at] = v;  // a later line wins, as on import
        else
            key.values.append(v);
    }
    return true;
}

QByteArray SettingsStore::serialize() const
{
    QString s = QString::fromLatin1(kHeader) + QStringLiteral("\n\n");
    for (const Key& key : keys_) {
        // A path that itself begins like the root, or with the minus of a
        // deletion entry, gets the root in front, which reading takes off
        // again.
        const bool rootLike = key.path.startsWith(rootKey(), Qt::CaseInsensitive) || key.path.startsWith(u'-');
        s += u'[' + (rootLike ? rootKey() + key.path : key.path) + QStringLiteral("]\n");
        for (const Value& v : key.values) {
            s += v.name.isEmpty() ? QStringLiteral("@") : escaped(v.name);
            s += u'=';
            switch (v.type) {
            case Type::Dword:
                s += QStringLiteral("dword:%1").arg(v.dword, 8, 16, QLatin1Char('0'));
                break;
            case Type::String:
                s += escaped(v.text);
                break;
            case Type::Other:
                s += v.raw;
                break;
            }
            s += u'\n';
        }
        s += u'\n';
    }
    return s.toUtf8();
}

namespace {

// Reads the whole file; the error number of the call that failed, 0 when it
// was read. A missing file reads as nothing and sets `missing`.
int readWhole(const QString& path, QByteArray& out, bool& missing)
{
    missing = false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No file, or a name under a file: no store yet.
        missing = errno == ENOENT || errno == ENOTDIR;
        return missing ? 0 : errno;
    }
    struct stat st {};
    int e = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    char buf[65536];
    while (e == 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno != EINTR)
            e = errno;
        else if (n == 0)
            break;
        else if (n > 0)
            out.append(buf, n);
    }
    ::close(fd);
    return e;
}

// Why the lock file could not be made: the system's answer to creating it,
// where it gives one (a read-only file system, a folder that takes no
// file), else a lack of rights.
int lockError(const QString& lockPath)
{
    const QByteArray name = QFile::encodeName(lockPath);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST ? EACCES : errno;
    ::close(fd);
    ::unlink(name.constData());
    return EACCES;
}

} // namespace

bool SettingsStore::load()
{
    QByteArray bytes;
    bool missing = false;
    loadError_ = readWhole(path_, bytes, missing);
    if (loadError_ != 0)
        return false;
    if (missing) {
        keys_.clear();
        ops_.clear();
        return true;
    }
    QList<Key> keys;
    if (!parse(bytes, keys)) {
        loadError_ = EILSEQ;
        return false;
    }
    keys_ = std::move(keys);
    ops_.clear();
    return true;
}

bool SettingsStore::save()
{
    // Every error number is taken from the call that failed, before any
    // other call may change errno.
    const auto fail = [this](int e) {
        saveError_ = e;
        return false;
    };
    std::error_code made;
    const QByteArray folder = QFile::encodeName(QFileInfo(path_).absolutePath());
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), made);
    if (made)
        return fail(made.value());

    // Serialises the read-modify-write against other programs saving the
    // same file. A folder that takes no new file fails here already.
    const QString lockPath = path_ + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return fail(lock.error() == QLockFile::LockFailedError ? EBUSY : lockError(lockPath));

    QList<Key> fresh;
    QByteArray bytes;
    bool missing = false;
    if (const int e = readWhole(path_, bytes, missing))
        return fail(e);
    if (!missing && !parse(bytes, fresh))
        return fail(EILSEQ);
    for (const Op& op : ops_)
        apply(fresh, op);  // a change that no longer applies is simply dropped

    SettingsStore merged(path_);
    merged.keys_ = fresh;
    if (const TSaveResult r = SaveFileAtomically(path_, merged.serialize()); !r.Ok())
        return fail(r.SysError);
    keys_ = std::move(fresh);
    ops_.clear();
    saveError_ = 0;
    return true;
}

SettingsStore::Status SettingsStore::apply(QList<Key>& keys, const Op& op)
{
    const QString path = op.key;
    switch (op.kind) {
    case Op::CreateKey: {
        // Every parent gets its own entry, as in an export, so that a
        // parent survives the deletion of its last child.
        qsizetype from = 0;
        while (true) {
            const qsizetype sep = path.indexOf(u'\\', from);
            const QString part = sep < 0 ? path : path.left(sep);
            if (findKey(keys, part) < 0)
                keys.append(Key{part, {}});
            if (sep < 0)
                break;
            from = sep + 1;
        }
        return Status::Ok;
    }
    case Op::DeleteKey: {
        bool found = false;
        for (qsizetype i = keys.size() - 1; i >= 0; --i) {
            if (sameName(keys[i].path, path) || isBelow(keys[i].path, path)) {
                keys.removeAt(i);
                found = true;
            }
        }
        return found ? Status::Ok : Status::KeyMissing;
    }
    case Op::SetValue: {
        Op create{Op::CreateKey, path, {}};
        apply(keys, create);
        Key& key = keys[findKey(keys, path)];
        const int at = findValue(key, op.value.name);
        if (at >= 0) {
            Value v = op.value;
            v.name = key.values[at].name;  // keep the case first written
            key.values[at] = v;
        } else {
            key.values.append(op.value);
        }
        return Status::Ok;
    }
    case Op::DeleteValue: {
        const int k = findKey(keys, path);
        if (k < 0)
            return Status::KeyMissing;
        const int at = findValue(keys[k], op.value.name);
        if (at < 0)
            return Status::ValueMissing;
        keys[k].values.removeAt(at);
        return Status::Ok;
    }
    }
    return Status::Invalid;
}

SettingsStore::Status SettingsStore::record(Op op)
{
    op.key = normalizeKey(op.key);
    // Line breaks cannot be carried by the file; a ']' would end the key line.
    const auto breaks = [](const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); };
    if (op.key.isEmpty() || breaks(op.key) || op.key.contains(u']') || breaks(op.value.name))
        return Status::Invalid;
    const Status st = apply(keys_, op);
    if (st == Status::Ok)
        ops_.append(std::move(op));
    return st;
}

bool SettingsStore::keyExists(const QString& key) const
{
    const QString path = normalizeKey(key);
    if (path.isEmpty())
        return false;
    for (const Key& k : keys_)
        if (sameName(k.path, path) || isBelow(k.path, path))
            return true;
    return false;
}

SettingsStore::Status SettingsStore::createKey(const QString& key)
{
    return record(Op{Op::CreateKey, key, {}});
}

SettingsStore::Status SettingsStore::deleteKey(const QString& key)
{
    return record(Op{Op::DeleteKey, key, {}});
}

QStringList SettingsStore::subKeyNames(const QString& key) const
{
    const QString path = normalizeKey(key);
    QStringList out;
    for (const Key& k : keys_) {
        QString rest;
        if (path.isEmpty())
            rest = k.path;
        else if (isBelow(k.path, path))
            rest = k.path.mid(path.size() + 1);
        else
            continue;
        const QString child = rest.section(u'\\', 0, 0);
        if (!out.contains(child, Qt::CaseInsensitive))
            out.append(child);
    }
    return out;
}

const SettingsStore::Value* SettingsStore::lookup(const QString& key, const QString& name,
                                                  Status& status) const
{
    const int k = findKey(keys_, normalizeKey(key));
    if (k < 0) {
        status = keyExists(key) ? Status::ValueMissing : Status::KeyMissing;
        return nullptr;
    }
    const int at = findValue(keys_[k], name);
    if (at < 0) {
        status = Status::ValueMissing;
        return nullptr;
    }
    status = Status::Ok;
    return &keys_[k].values[at];
}

SettingsStore::Status SettingsStore::readDword(const QString& key, const QString& name,
                                               quint32& out) const
{
    Status st;
    const Value* v = lookup(key, name, st);
    if (!v)
        return st;
    if (v->type != Type::Dword)
        return Status::WrongType;
    out = v->dword;
    return Status::Ok;
}

SettingsStore::Status SettingsStore::readString(const QString& key, const QString& name,
                                                QString& out) const
{
    Status st;
    const Value* v = lookup(key, name, st);
    if (!v)
        return st;
    if (v->type != Type::String)
        return Status::WrongType;
    out = v->text;
    return Status::Ok;
}

SettingsStore::Status SettingsStore::valueType(const QString& key, const QString& name,
                                               Type& out) const
{
    Status st;
    const Value* v = lookup(key, name, st);
    if (v)
        out = v->type;
    return st;
}

QStringList SettingsStore::valueNames(const QString& key) const
{
    QStringList out;
    const int k = findKey(keys_, normalizeKey(key));
    if (k >= 0)
        for (const Value& v : keys_[k].values)
            out.append(v.name);
    return out;
}

SettingsStore::Status SettingsStore::writeDword(const QString& key, const QString& name,
                                                quint32 value)
{
    Value v;
    v.name = name;
    v.type = Type::Dword;
    v.dword = value;
    return record(Op{Op::SetValue, key, v});
}

SettingsStore::Status SettingsStore::writeString(const QString& key, const QString& name,
                                                 const QString& value)
{
    // The file format has no way to carry a line break inside a string.
    if (value.contains(u'\n') || value.contains(u'\r'))
        return Status::Invalid;
    Value v;
    v.name = name;
    v.type = Type::String;
    v.text = value;
    return record(Op{Op::SetValue, key, v});
}

SettingsStore::Status SettingsStore::deleteValue(const QString& key, const QString& name)
{
    Value v;
    v.name = name;
    return record(Op{Op::DeleteValue, key, v});
}
