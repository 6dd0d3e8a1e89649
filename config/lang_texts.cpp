/*
 * Loads the binary language file into one flat vector of entries, plus a start position, an entry
 * count and a defined flag for each section. GetStrings uses these to address an entry by
 * (section, index). A local Reader checks bounds on every read and keeps its failure flag set once
 * it fails. LoadFromBytes checks the version and magic, then follows each section's offset in
 * turn. The Language helpers map a setting code to a letter, a name, a code page and file names.
 */
#include "config/lang_texts.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// Bounds-checked little-endian reader over the file's bytes; every read past
// the end sets the failure flag and yields 0.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : data_(bytes) {}

    bool failed() const { return failed_; }
    void fail() { failed_ = true; }

    bool seek(int64_t pos)
    {
        // A position equal to the size is accepted, but any read from there fails.
        if (pos < 0 || pos > data_.size()) {
            failed_ = true;
            return false;
        }
        pos_ = pos;
        return true;
    }

    const char* take(int64_t n)
    {
        // Because the failure flag stays set, every take after a failure fails too; comparing n
        // with size minus pos avoids overflowing pos plus n.
        if (failed_ || n < 0 || n > data_.size() - pos_) {
            failed_ = true;
            return nullptr;
        }
        const char* p = data_.constData() + pos_;
        pos_ += n;
        return p;
    }

    int16_t i16()
    {
        const auto* p = reinterpret_cast<const unsigned char*>(take(2));
        // The two bytes are combined, then cast to int16_t, so FF FF reads as -1.
        return p ? static_cast<int16_t>(p[0] | (p[1] << 8)) : 0;
    }

    int32_t i32()
    {
        const auto* p = reinterpret_cast<const unsigned char*>(take(4));
        if (!p)
            return 0;
        const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16)
                           | (uint32_t(p[3]) << 24);
        return static_cast<int32_t>(v);
    }

    int u8()
    {
        const auto* p = reinterpret_cast<const unsigned char*>(take(1));
        return p ? p[0] : 0;
    }

private:
    // Only a reference is held, so the Reader must not outlive the byte array it was given.
    const QByteArray& data_;
    int64_t pos_ = 0;
    bool failed_ = false;
};

} // namespace

TVortalinText::TVortalinText() = default;

TVortalinText::~TVortalinText()
{
    Clear();
}

void TVortalinText::Clear()
{
    entries_.clear();
    // Entry counts describe the entries; without entries no section has any.
    sectionSize_.fill(0);
    sectionDefined_.fill(false);
}

bool TVortalinText::LoadFromFile(const QString& fileName, CodePage cp)
{
    // Clearing first means a missing or unreadable file leaves an empty store, for which Loaded is
    // false.
    Clear();
    if (!QFileInfo::exists(fileName))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    return LoadFromBytes(bytes, cp);
}

bool TVortalinText::LoadFromBytes(const QByteArray& bytes, CodePage cp)
{
    Clear();
    Reader in(bytes);

    // The version is compared with the one the owner set; with the default 0, only a file of
    // version 0 passes.
    const int16_t version = in.i16();
    if (in.failed() || version != version_)
        return false;
    const char* magic = in.take(MagicSize);
    if (!magic || std::memcmp(magic, Magic, MagicSize) != 0)
        return false;
    int32_t sections = in.i32();
    if (in.failed())
        return false;
    // A count of zero or less defines no section; the load then returns true while Loaded stays
    // false.
    if (sections > MaxFileSections)
        sections = MaxFileSections;

    for (int i = 0; i < sections; ++i) {
        // The offset table follows 2 version bytes, 14 magic bytes and the 4-byte count, so it
        // starts at byte 20; section 2's offset is read at byte 28.
        if (!in.seek(20 + 4 * i))
            return false;
        const int32_t offset = in.i32();
        if (in.failed() || !in.seek(offset))
            return false;
        const int32_t count = in.i32();
        if (in.failed())
            return false;
        // Sections are appended to entries_ one after another in index order, whatever their
        // offsets, so the start of a section is the entry count so far.
        sectionStart_[i] = Count();
        // The size grows entry by entry, so after a failure inside a section the entries already
        // read stay reachable.
        sectionSize_[i] = 0;
        sectionDefined_[i] = true;
        // A negative entry count or line count runs its loop zero times; a negative line count
        // gives an entry with no lines.
        for (int32_t e = 0; e < count; ++e) {
            const int16_t lineCount = in.i16();
            if (in.failed())
                return false;
            QStringList lines;
            for (int l = 0; l < lineCount; ++l) {
                // The length byte allows 0 to 255 bytes per line.
                const int len = in.u8();
                const char* text = in.take(len);
                if (!text)
                    return false;
                lines.append(fromCodePage(QByteArrayView(text, len), cp));
            }
            entries_.push_back(std::move(lines));
            ++sectionSize_[i];
        }
    }
    return !in.failed();
}

const QStringList* TVortalinText::GetStrings(int section, int index) const
{
    // Section 20 is addressable, but a file never defines it, so it always gives nullptr.
    if (section < 0 || section >= MaxSections)
        return nullptr;
    if (index < 0 || index >= sectionSize_[section])
        return nullptr;
    const int64_t pos = int64_t(sectionStart_[section]) + index;
    if (pos < 0 || pos >= Count())
        return nullptr;
    return &entries_[size_t(pos)];
}

QString TVortalinText::ErrorTextIn(const QStringList* lines, int code)
{
    const QString name = QString::number(code);
    if (lines) {
        for (const QString& line : *lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // The whole text before "=" must equal the code, so code 1 does not match "12=...";
            // with code 5 the line "5=Timeout" gives "Timeout".
            if (eq < 0 || QStringView(line).left(eq) != name)
                continue;
            const QString text = line.mid(eq + 1);
            if (!text.isEmpty())
                return text;
            // The first line with the code decides; if its text is empty, later lines with the
            // same code are not tried.
            break;
        }
    }
    return QStringLiteral("Error Code ") + name;
}

int TVortalinText::SectionSize(int section) const
{
    return section >= 0 && section < MaxSections ? sectionSize_[section] : 0;
}

bool TVortalinText::HasSection(int section) const
{
    return section >= 0 && section < MaxSections && sectionDefined_[section];
}

bool TVortalinText::Loaded() const
{
    return std::any_of(sectionDefined_.begin(), sectionDefined_.end(), [](bool d) { return d; });
}

namespace Language {

namespace {
int normalised(int code)
{
    // Any code outside 1 to 6, negative or too large, maps to 0, English.
    return code >= 1 && code <= 6 ? code : 0;
}
} // namespace

QChar Letter(int code)
{
    static constexpr char letters[] = "edifsra";
    return QLatin1Char(letters[normalised(code)]);
}

QString Name(int code)
{
    static const char* const names[] = {"English",    "Deutsch", "Italiano", "Fran\u00e7ais",
                                        "Castellano", "Russian", "American"};
    return QString::fromUtf8(names[normalised(code)]);
}

CodePage CodePageOf(int code)
{
    // Only code 5, Russian, uses Windows-1251; every other code, unknown ones included, uses
    // Windows-1252.
    return normalised(code) == 5 ? CodePage::Cp1251 : CodePage::Cp1252;
}

QString HalvornFileName(int code)
{
    // Code 1 gives "lngprogd.srb"; an unknown code such as 9 gives "lngproge.srb".
    return QStringLiteral("lngprog") + Letter(code) + QStringLiteral(".srb");
}

QString QuintelFileName(int code)
{
    return QStringLiteral("cp") + Letter(code) + QStringLiteral(".srb");
}

} // namespace Language
