/*
 * Keeps a profile file as lines in memory. load() splits the bytes into a preamble and sections of
 * raw lines. Readers look names up without case and take the first match, and writeString() edits
 * those lines in place. Lines are stored as read, so comments and lines not understood come back
 * unchanged through serialize(). Nothing touches the disk after load().
 */
#include "profile_file.h"
#include "text_lines.h"

#include <QFile>

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasBreak(const QString& s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

// "[name]" (blanks allowed around); text after the closing bracket is ignored.
bool parseHeader(const QString& line, QString& name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return false;
    const qsizetype close = t.indexOf(u']');
    // From "[ Main ] x" the name is "Main"; with no ']' everything after '[' is taken, so "[Main"
    // still names Main.
    name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

} // namespace

ProfileFile::ProfileFile(QString filePath, CodePage codePage)
    : path_(std::move(filePath)), codePage_(codePage)
{
}

bool ProfileFile::splitKeyLine(const QString& line, QString& key, QString& value)
{
    // Splits at the first '=', so a value may hold '=' but a key cannot; a line without '=' or
    // with an empty key is no key line.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    if (key.isEmpty())
        return false;
    value = line.mid(eq + 1).trimmed();
    return true;
}

bool ProfileFile::load()
{
    // Cleared before opening, so a failed read leaves empty content rather than the previous
    // file's.
    preamble_.clear();
    sections_.clear();
    cutLine_ = 0;
    crAlone_ = false;
    QFile f(path_);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;

    const TTextLines text = SplitTextLines(bytes, TLineEnds::CrLf);
    cutLine_ = text.CutLine;
    crAlone_ = text.CrAlone;
    for (const QByteArray& bytesOfLine : text.Lines) {
        const QString line = fromCodePage(bytesOfLine, codePage_);
        QString name;
        // Any line starting with '[' counts as a header, even one written as a key line, so a key
        // starting with '[' would be read back as a header; writeString refuses such keys.
        if (parseHeader(line, name)) {
            sections_.append(Section{line, name, {}});
            continue;
        }
        if (sections_.isEmpty())
            preamble_.append(line);
        else
            sections_.last().lines.append(line);
    }
    return true;
}

QByteArray ProfileFile::serialize() const
{
    QString text;
    // Every line, the last one included, ends in CRLF, so the written file never has a cut last
    // line.
    for (const QString& l : preamble_)
        text += l + QStringLiteral("\r\n");
    for (const Section& s : sections_) {
        text += s.header + QStringLiteral("\r\n");
        for (const QString& l : s.lines)
            text += l + QStringLiteral("\r\n");
    }
    return toCodePage(text, codePage_);
}

int ProfileFile::findSection(const QString& name) const
{
    const QString n = name.trimmed();
    // Stored names are already trimmed by parseHeader, so trimming the asked name lets " Main "
    // find [Main]; among duplicates the first wins.
    for (int i = 0; i < sections_.size(); ++i)
        if (sameName(sections_[i].name, n))
            return i;
    return -1;
}

int ProfileFile::findKeyLine(const Section& s, const QString& key) const
{
    const QString k = key.trimmed();
    QString lineKey, value;
    for (int i = 0; i < s.lines.size(); ++i)
        if (splitKeyLine(s.lines[i], lineKey, value) && sameName(lineKey, k))
            return i;
    return -1;
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& defaultValue) const
{
    const int s = findSection(section);
    if (s < 0)
        return defaultValue;
    const int l = findKeyLine(sections_[s], key);
    if (l < 0)
        return defaultValue;
    QString k, v;
    splitKeyLine(sections_[s].lines[l], k, v);
    return v;
}

bool ProfileFile::hasKey(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    return s >= 0 && findKeyLine(sections_[s], key) >= 0;
}

bool ProfileFile::hasSection(const QString& section) const
{
    return findSection(section) >= 0;
}

int ProfileFile::lineOf(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    const int l = s < 0 ? -1 : findKeyLine(sections_[s], key);
    if (l < 0)
        return 0;
    // Every line read is kept, so the count of lines before it is its place.
    int line = int(preamble_.size());
    for (int i = 0; i < s; ++i)
        line += 1 + int(sections_[i].lines.size());
    return line + 1 + l + 1;
}

QStringList ProfileFile::sectionLines(const QString& section) const
{
    QStringList out;
    const int s = findSection(section);
    if (s < 0)
        return out;
    for (const QString& l : sections_[s].lines) {
        const QString t = l.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

bool ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    // A ']' in a section name or an '=' in a key would be split elsewhere when read back, and a
    // line break would make two lines.
    if (sec.isEmpty() || k.isEmpty() || hasBreak(sec) || hasBreak(k) || hasBreak(value)
        || sec.contains(u']') || k.contains(u'=') || k.startsWith(u'['))
        return false;

    const QString line = k + u'=' + value;
    int s = findSection(sec);
    if (s < 0) {
        // A blank line before a new section, unless the file is empty.
        if (!sections_.isEmpty()) {
            QStringList& prev = sections_.last().lines;
            // An empty previous section gets a blank line too; one already ending in a blank line
            // gets none, so blank lines do not pile up.
            if (prev.isEmpty() || !prev.last().trimmed().isEmpty())
                prev.append(QString());
        } else if (!preamble_.isEmpty() && !preamble_.last().trimmed().isEmpty()) {
            preamble_.append(QString());
        }
        sections_.append(Section{u'[' + sec + u']', sec, {}});
        s = int(sections_.size()) - 1;
    }
    Section& target = sections_[s];
    const int at = findKeyLine(target, k);
    if (at >= 0) {
        target.lines[at] = line;
        return true;
    }
    // After the last non-blank line of the section, so that a blank line
    // separating it from the next section stays in place.
    qsizetype pos = target.lines.size();
    // Example: with the lines "a=1", "" and "", pos becomes 1, so the new key goes right after
    // a=1.
    while (pos > 0 && target.lines[pos - 1].trimmed().isEmpty())
        --pos;
    target.lines.insert(pos, line);
    return true;
}
