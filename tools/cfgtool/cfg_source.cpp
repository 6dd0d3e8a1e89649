/*
 * Turns a JSON description of a configuration into a TCfgRec with its file layout and one set of
 * second-language names per letter, and writes a TCfgRec back as JSON text. Reading goes on past
 * problems, collecting each as a message prefixed with its JSON path. CfgSourceFromJson reads the
 * head, the info block, the plain-text tables and then the groups, in that order, because
 * parameters look up their tables by textId and check addresses against groups already added.
 * Second-language names are gathered into SourceNames in the same order as the records, and each
 * letter seen yields one AddFileNames covering every record.
 */
#include "tools/cfgtool/cfg_source.h"

#include "platform/codepage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <optional>
#include <set>

namespace {

// Reads JSON values with a path for messages.
class Reader {
public:
    // Errors go to the caller's list, which must outlive the Reader.
    explicit Reader(QStringList& errors) : errors_(errors) {}

    // Messages read as path, colon, problem, e.g. "$.info.maxSet: out of range".
    void error(const QString& where, const QString& what) { errors_ << where + QStringLiteral(": ") + what; }

    // A number, a decimal string or a "0x"/"-0x" hexadecimal string.
    std::optional<qint64> integer(const QJsonValue& v, const QString& where)
    {
        if (v.isDouble()) {
            const double d = v.toDouble();
            // Fractions are refused, and so are magnitudes above 9e15, near the 2^53 limit up to
            // which a double holds every integer exactly.
            if (d != std::trunc(d) || std::fabs(d) > 9e15) {
                error(where, QStringLiteral("not an integer"));
                return std::nullopt;
            }
            return static_cast<qint64>(d);
        }
        if (v.isString()) {
            QString s = v.toString().trimmed();
            // The minus is taken off before the prefix test and put back after parsing: "-0x10"
            // reads "10" in base 16 and gives -16.
            bool neg = s.startsWith(QLatin1Char('-'));
            if (neg)
                s.remove(0, 1);
            bool ok = false;
            qint64 n = 0;
            if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                n = s.mid(2).toLongLong(&ok, 16);
            else
                n = s.toLongLong(&ok, 10);
            // A string that does not parse, or a value that is neither number nor string, falls
            // through to the one error below.
            if (ok)
                return neg ? -n : n;
        }
        error(where, QStringLiteral("not an integer"));
        return std::nullopt;
    }

    // Integer field with range [lo, hi]; absent gives def.
    qint64 field(const QJsonObject& o, const char* key, const QString& where, qint64 lo, qint64 hi, std::optional<qint64> def)
    {
        const QString at = where + QLatin1Char('.') + QLatin1String(key);
        // An absent key is an error only when there is no default; a bad or out-of-range value is
        // reported and replaced by the default, or 0 when there is none.
        if (!o.contains(QLatin1String(key))) {
            if (!def)
                error(at, QStringLiteral("missing"));
            return def.value_or(0);
        }
        const auto v = integer(o.value(QLatin1String(key)), at);
        if (!v)
            return def.value_or(0);
        if (*v < lo || *v > hi) {
            error(at, QStringLiteral("out of range"));
            return def.value_or(0);
        }
        return *v;
    }
    int32_t i32(const QJsonObject& o, const char* key, const QString& w, std::optional<qint64> def)
    {
        // The range takes both signed and unsigned readings; through uint32_t, 0xFFFFFFFF and -1
        // both store -1. i16 does the same with 0xFFFF.
        return static_cast<int32_t>(static_cast<uint32_t>(field(o, key, w, INT32_MIN, UINT32_MAX, def)));
    }
    int16_t i16(const QJsonObject& o, const char* key, const QString& w, std::optional<qint64> def)
    {
        return static_cast<int16_t>(static_cast<uint16_t>(field(o, key, w, INT16_MIN, UINT16_MAX, def)));
    }
    uint8_t u8(const QJsonObject& o, const char* key, const QString& w, std::optional<qint64> def)
    {
        // Only 0..255 is taken; a negative value is out of range.
        return static_cast<uint8_t>(field(o, key, w, 0, 255, def));
    }

    // A text that Windows-1252 can hold, of at most maxLen characters.
    QString text(const QJsonValue& v, const QString& where, int maxLen)
    {
        if (!v.isString()) {
            error(where, QStringLiteral("not a string"));
            return QString();
        }
        const QString s = v.toString();
        // An overlong text is reported but still cut to maxLen and returned, so reading goes on.
        if (s.size() > maxLen)
            error(where, QStringLiteral("longer than %1 characters").arg(maxLen));
        // A character the code page cannot hold changes on the way there and back, so the
        // comparison finds it.
        if (fromCodePage(toCodePage(s, CodePage::Cp1252), CodePage::Cp1252) != s)
            error(where, QStringLiteral("not representable in Windows-1252"));
        return s.left(maxLen);
    }
    QString text(const QJsonObject& o, const char* key, const QString& where, int maxLen, std::optional<QString> def)
    {
        if (!o.contains(QLatin1String(key))) {
            if (!def)
                error(where + QLatin1Char('.') + QLatin1String(key), QStringLiteral("missing"));
            return def.value_or(QString());
        }
        return text(o.value(QLatin1String(key)), where + QLatin1Char('.') + QLatin1String(key), maxLen);
    }

    // name2: {"d": "..."}; returns letter -> name.
    std::map<QChar, QString> names2(const QJsonObject& o, const QString& where)
    {
        std::map<QChar, QString> out;
        const QJsonValue v = o.value(QLatin1String("name2"));
        // name2 is optional: absent or null gives no names and no error.
        if (v.isUndefined() || v.isNull())
            return out;
        if (!v.isObject()) {
            error(where + QStringLiteral(".name2"), QStringLiteral("not an object"));
            return out;
        }
        const QJsonObject n = v.toObject();
        for (auto it = n.begin(); it != n.end(); ++it) {
            // Keys must be single letters that AddLanguageOfLetter knows; others are reported and
            // skipped while the rest are kept.
            if (it.key().size() != 1 || AddLanguageOfLetter(it.key()[0]) == 0) {
                error(where + QStringLiteral(".name2"), QStringLiteral("unknown language letter ") + it.key());
                continue;
            }
            out[it.key()[0]] = text(it.value(), where + QStringLiteral(".name2.") + it.key(), kMaxNameLen);
        }
        return out;
    }

    QJsonArray array(const QJsonObject& o, const char* key, const QString& where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        // A missing or null array counts as empty; another type is reported and toArray then gives
        // an empty array.
        if (v.isUndefined() || v.isNull())
            return QJsonArray();
        if (!v.isArray())
            error(where + QLatin1Char('.') + QLatin1String(key), QStringLiteral("not an array"));
        return v.toArray();
    }

private:
    QStringList& errors_;
};

// The Windows-1252 bytes of a text, for fields that hold raw characters.
QByteArray charsOf(const QString& s)
{
    return toCodePage(s, CodePage::Cp1252);
}

using Names = std::map<QChar, QString>;

// Second-language names as the source gives them, record by record, and
// the language letters they use.
struct SourceNames {
    // defs[k] holds the names of the table's k-th field and values[k][s] those of its s-th value,
    // filled in the same loop that builds the records.
    struct Table {
        std::vector<Names> defs;
        std::vector<std::vector<Names>> values;
    };
    // Indexed like cfg.PlainTexts and cfg.GrpList, with params[i][k] for the k-th parameter of
    // group i; addNamesOf relies on this alignment.
    std::vector<Table> tables;
    std::vector<Names> groups;
    std::vector<std::vector<Names>> params;
    // Every letter used anywhere; CfgSourceFromJson makes one AddFileNames per letter.
    std::set<QChar> letters;

    // Records the letters and hands the names on unchanged.
    Names note(Names names)
    {
        for (const auto& [letter, name] : names)
            letters.insert(letter);
        return names;
    }
};

// A record's name (the same in both languages of the configuration) and
// its names in the second-language files.
Names readNames(const QJsonObject& o, const QString& where, Reader& r, TNames& name, SourceNames& all)
{
    // The name is required; both language slots of the record get the same text.
    const QString text = r.text(o, "name", where, kMaxNameLen, std::nullopt);
    name.Set(0, text);
    name.Set(1, text);
    return all.note(r.names2(o, where));
}

// The name in that language, or the record's own where the source gives
// none, so that every .add file names every record.
QString pick(const Names& names, QChar letter, const QString& fallback)
{
    const auto it = names.find(letter);
    return it != names.end() ? it->second : fallback;
}

// The info block: the parameters with a role, and the values they take.
const struct {
    const char* key;
    int16_t TCfgRec::*field;
} kRoleParams[] = {
    {"accessParAdr", &TCfgRec::AccessParAdr}, {"setPtrParAdr", &TCfgRec::SetPtrParAdr},
    {"actSetParAdr", &TCfgRec::ActSetParAdr}, {"typeParAdr", &TCfgRec::TypeParAdr},
    {"finishParAdr", &TCfgRec::FinishParAdr},
};
const struct {
    const char* key;
    int32_t TCfgRec::*field;
} kRoleValues[] = {
    {"accessValue", &TCfgRec::AccessValue}, {"typeValue", &TCfgRec::TypeValue}, {"finishValue", &TCfgRec::FinishValue},
};

// The number, the file's layout and the scope block.
void readHead(const QJsonObject& json, CfgSource& src, Reader& r)
{
    TCfgRec& cfg = *src.cfg;
    const QString top = QStringLiteral("$");
    cfg.CfgId = r.i32(json, "cfgId", top, std::nullopt);
    // Versions count downwards, a larger number being older; fileVersion defaults to
    // kCfgFileVersion and anything above kCfgFileOldVersion is refused.
    src.layout.version = r.i16(json, "fileVersion", top, kCfgFileVersion);
    if (src.layout.version > kCfgFileOldVersion)
        r.error(top + QStringLiteral(".fileVersion"), QStringLiteral("must be -52 or lower"));
    // newStyle must be a bool; a missing or wrong value is reported and read as false.
    if (!json.value(QLatin1String("newStyle")).isBool())
        r.error(top + QStringLiteral(".newStyle"), QStringLiteral("missing or not a bool"));
    cfg.NewStyle = json.value(QLatin1String("newStyle")).toBool() ? 1 : 0;
    // trailer defaults to true when absent.
    src.layout.withTrailer = json.value(QLatin1String("trailer")).toBool(true);

    // For a version older than kCfgFileVersion, scopeBase defaults to the value newStyle implies,
    // -1 or 0x3200, and any other value given is reported; for the current version it defaults to
    // -1.
    const bool oldVersion = src.layout.version > kCfgFileVersion;
    const int16_t impliedScope = cfg.NewStyle ? -1 : 0x3200;
    cfg.ScopeBase = r.i16(json, "scopeBase", top, oldVersion ? impliedScope : -1);
    if (oldVersion && cfg.ScopeBase != impliedScope)
        r.error(top + QStringLiteral(".scopeBase"), QStringLiteral("the older file version implies %1").arg(impliedScope));
    // A current-version file without a trailer gets ScopeBase 0 whatever the source says.
    if (!oldVersion && !src.layout.withTrailer)
        cfg.ScopeBase = 0;
}

void readInfo(const QJsonObject& json, CfgSource& src, Reader& r)
{
    TCfgRec& cfg = *src.cfg;
    const QJsonValue infoValue = json.value(QLatin1String("info"));
    src.layout.withInfo = infoValue.isObject();
    // With no info object the fields are set instead of read: empty names, every role parameter
    // -1, MaxSet 7. The role values and quintel fields keep what a new TCfgRec holds.
    if (!src.layout.withInfo) {
        // What the reader makes of a file without info.
        cfg.GroupName.clear();
        cfg.TypeName.clear();
        for (const auto& role : kRoleParams)
            cfg.*role.field = -1;
        cfg.MaxSet = 7;
        return;
    }
    const QJsonObject info = infoValue.toObject();
    const QString w = QStringLiteral("$.info");
    // Every key inside info is optional; defaults are empty names, -1 for role parameters and
    // quintelSel, and 0 for the rest.
    cfg.GroupName = r.text(info, "groupName", w, kMaxNameLen, QString());
    cfg.TypeName = r.text(info, "typeName", w, kMaxNameLen, QString());
    for (const auto& role : kRoleParams)
        cfg.*role.field = r.i16(info, role.key, w, -1);
    for (const auto& role : kRoleValues)
        cfg.*role.field = r.i32(info, role.key, w, 0);
    cfg.MaxSet = r.u8(info, "maxSet", w, 0);
    // Unsigned 16-bit, so only 0..0xFFFF, unlike the i16 fields, which also take negatives.
    cfg.QuintelCount = static_cast<uint16_t>(r.field(info, "quintelCount", w, 0, 0xFFFF, 0));
    cfg.QuintelSel = r.i16(info, "quintelSel", w, -1);
    cfg.QuintelBase = r.i16(info, "quintelBase", w, 0);
}

// One field of a plain-text table with its values.
std::shared_ptr<TDefRec> readDef(const QJsonObject& d, const QString& wd, Reader& r, SourceNames::Table& names,
                                 SourceNames& all)
{
    auto def = std::make_shared<TDefRec>();
    // mask is required; read through i32, so it may be written signed or up to 0xFFFFFFFF.
    def->Mask = static_cast<uint32_t>(r.i32(d, "mask", wd, std::nullopt));
    names.defs.push_back(readNames(d, wd, r, def->Name, all));
    // A new inner list is opened first so that values.back() collects this field's value names.
    names.values.emplace_back();
    const QJsonArray values = r.array(d, "values", wd);
    for (int s = 0; s < values.size(); ++s) {
        const QString wv = wd + QStringLiteral(".values[%1]").arg(s);
        // A non-object entry reads as an empty object, so its required keys are reported missing.
        const QJsonObject v = values[s].toObject();
        auto sub = std::make_shared<TSubRec>();
        sub->Value = r.i32(v, "value", wv, std::nullopt);
        sub->Attr = r.u8(v, "attr", wv, 0);
        names.values.back().push_back(readNames(v, wv, r, sub->Name, all));
        def->SubList.Add(std::move(sub));
    }
    return def;
}

void readPlainTexts(const QJsonObject& json, TCfgRec& cfg, Reader& r, SourceNames& names)
{
    const QJsonArray tables = r.array(json, "plainTexts", QStringLiteral("$"));
    for (int i = 0; i < tables.size(); ++i) {
        const QString w = QStringLiteral("$.plainTexts[%1]").arg(i);
        const QJsonObject t = tables[i].toObject();
        auto table = std::make_shared<TPlainTextRec>();
        // textId is required; a repeated id is reported but the table is still added.
        table->TextId = r.i16(t, "textId", w, std::nullopt);
        if (cfg.PlainTexts.FindId(static_cast<uint16_t>(table->TextId)))
            r.error(w, QStringLiteral("textId used twice"));
        SourceNames::Table tableNames;
        const QJsonArray defs = r.array(t, "defs", w);
        for (int k = 0; k < defs.size(); ++k) {
            const QString wd = w + QStringLiteral(".defs[%1]").arg(k);
            table->DefList.Add(readDef(defs[k].toObject(), wd, r, tableNames, names));
        }
        // Pushed for every table, faulty or not, to keep names.tables aligned with cfg.PlainTexts.
        names.tables.push_back(std::move(tableNames));
        cfg.PlainTexts.Add(std::move(table));
    }
}

// One parameter of group `g`; its number counts towards the group's
// highest.
std::shared_ptr<TParaRec> readParam(const QJsonObject& po, const QString& wp, const TGrpRec& g, TCfgRec& cfg,
                                    Reader& r, int& maxNumber)
{
    auto p = std::make_shared<TParaRec>();
    p->Addr = r.i16(po, "addr", wp, std::nullopt);
    // The high address byte must match the group's base: base 0x1200 takes 0x1205 but not 0x1305.
    if ((p->Addr & 0xFF00) != (g.BaseAddr & 0xFF00))
        r.error(wp + QStringLiteral(".addr"), QStringLiteral("not in the group's address range"));
    const QString pname = r.text(po, "name", wp, kMaxNameLen, std::nullopt);
    p->SetName(0, pname);
    p->SetName(1, pname);
    // The low byte is the parameter's number in the group; the highest seen becomes maxPara's
    // default.
    const int number = p->Addr & 0xFF;
    maxNumber = std::max(maxNumber, number);
    // The default idText is the group's IdText plus the number's last two digits, zero-padded: 7
    // gives "07", 123 gives "23".
    const QString defaultId = g.IdText() + QStringLiteral("%1").arg(number % 100, 2, 10, QLatin1Char('0'));
    p->SetIdText(r.text(po, "idText", wp, kMaxIdTextLen, defaultId));
    p->TextId = static_cast<uint16_t>(r.i16(po, "textId", wp, 0));
    p->LowerLim = r.i32(po, "lowerLim", wp, 0);
    p->UpperLim = r.i32(po, "upperLim", wp, 0);
    p->DefVal = r.i32(po, "defVal", wp, 0);
    p->Attr = static_cast<uint32_t>(r.i32(po, "attr", wp, 0));
    p->Flags = static_cast<uint32_t>(r.i32(po, "flags", wp, 0));
    p->Mul = r.i16(po, "mul", wp, 1);
    p->Div = r.i16(po, "div", wp, 1);
    p->Offset = r.i16(po, "offset", wp, 0);
    p->Format = static_cast<uint16_t>(r.i16(po, "format", wp, 0));
    // Tables are read before groups, so a textId can find its table here; a textId with no table
    // leaves PlainText null and defCount defaults to 0.
    p->PlainText = cfg.PlainTexts.FindIdShared(p->TextId);
    // The table's field count, capped at 255 to fit the u8 field.
    const int tableDefs = p->PlainText ? std::min(255, p->PlainText->DefList.Count()) : 0;
    p->DefCount = r.u8(po, "defCount", wp, tableDefs);
    return p;
}

std::shared_ptr<TGrpRec> readGroup(const QJsonObject& go, const QString& w, TCfgRec& cfg, Reader& r,
                                   SourceNames& names)
{
    auto g = std::make_shared<TGrpRec>();
    g->Index = r.u8(go, "index", w, std::nullopt);
    // idChar is cut to two characters and must give exactly two bytes; a short value is padded
    // with spaces.
    const QByteArray id = charsOf(r.text(go, "idChar", w, 2, std::nullopt));
    if (id.size() != 2)
        r.error(w + QStringLiteral(".idChar"), QStringLiteral("needs two characters"));
    g->IdChar = {id.size() > 0 ? id[0] : ' ', id.size() > 1 ? id[1] : ' '};
    // shortcut defaults to the first idChar character upper-cased: idChar "ab" gives "A".
    const QByteArray sc = charsOf(r.text(go, "shortcut", w, 1, QString(QChar::fromLatin1(g->IdChar[0])).toUpper()));
    g->Shortcut = sc.isEmpty() ? ' ' : sc[0];
    g->Prop = r.i16(go, "prop", w, 0x0010);
    g->BaseAddr = r.i16(go, "baseAddr", w, std::nullopt);
    // baseAddr must be a multiple of 0x100, since its parameters share its high byte.
    if (g->BaseAddr & 0xFF)
        r.error(w + QStringLiteral(".baseAddr"), QStringLiteral("low byte must be 0"));
    names.groups.push_back(readNames(go, w, r, g->Name, names));
    // This group's list in names.params is opened before its parameters are read, keeping
    // names.params[i] aligned with group i.
    names.params.emplace_back();

    const QJsonArray params = r.array(go, "params", w);
    int maxNumber = 0;
    for (int k = 0; k < params.size(); ++k) {
        const QString wp = w + QStringLiteral(".params[%1]").arg(k);
        const QJsonObject po = params[k].toObject();
        auto p = readParam(po, wp, *g, cfg, r, maxNumber);
        // One entry per parameter, even a faulty one, goes into the list opened above.
        names.params.back().push_back(names.note(r.names2(po, wp)));
        // Checked against this group and against groups already in cfg; this group is added to cfg
        // only after it returns, hence both lookups.
        if (g->ParaList.FindAddr(p->Addr) || cfg.FindPara(p->Addr))
            r.error(wp + QStringLiteral(".addr"), QStringLiteral("address used twice"));
        g->ParaList.Add(std::move(p));
    }
    // An empty group is reported but still added.
    if (params.isEmpty())
        r.error(w, QStringLiteral("a group without parameters is dropped by every reader"));
    // maxPara defaults to the highest parameter number and lastPara to the last index; with no
    // parameters both are 0.
    g->MaxPara = r.u8(go, "maxPara", w, maxNumber);
    g->LastPara = r.u8(go, "lastPara", w, std::max<qsizetype>(params.size() - 1, 0));
    return g;
}

void readGroups(const QJsonObject& json, TCfgRec& cfg, Reader& r, SourceNames& names)
{
    const QJsonArray groups = r.array(json, "groups", QStringLiteral("$"));
    for (int i = 0; i < groups.size(); ++i)
        cfg.GrpList.Add(readGroup(groups[i].toObject(), QStringLiteral("$.groups[%1]").arg(i), cfg, r, names));
}

// The second-language file of one letter: every record, its own name
// where the source gives none in that language.
AddFileNames addNamesOf(const TCfgRec& cfg, const SourceNames& names, QChar letter)
{
    // Walks cfg and the names in step: index i of cfg.GrpList and cfg.PlainTexts must match
    // names.groups, names.params and names.tables, which the readers keep by pushing one entry per
    // record added.
    AddFileNames add;
    for (int i = 0; i < cfg.GrpList.Count(); ++i) {
        const TGrpRec* g = cfg.GrpList.GetItem(i);
        add.groups.push_back({g->BaseAddr, pick(names.groups[size_t(i)], letter, g->GetName(0))});
        for (int k = 0; k < g->ParaList.Count(); ++k) {
            const TParaRec* p = g->ParaList.GetItem(k);
            add.params.push_back({p->Addr, pick(names.params[size_t(i)][size_t(k)], letter, p->GetName(0))});
        }
    }
    for (int i = 0; i < cfg.PlainTexts.Count(); ++i) {
        const TPlainTextRec* t = cfg.PlainTexts.GetItem(i);
        const SourceNames::Table& tableNames = names.tables[size_t(i)];
        AddFileNames::Table table{t->TextId, {}};
        for (int k = 0; k < t->DefList.Count(); ++k) {
            const TDefRec* d = t->DefList.GetItem(k);
            AddFileNames::Def def{d->Mask, pick(tableNames.defs[size_t(k)], letter, d->GetName(0)), {}};
            for (int s = 0; s < d->SubList.Count(); ++s) {
                const TSubRec* v = d->SubList.GetItem(s);
                def.values.push_back({v->Value, pick(tableNames.values[size_t(k)][size_t(s)], letter, v->GetName(0))});
            }
            table.defs.push_back(std::move(def));
        }
        add.tables.push_back(std::move(table));
    }
    return add;
}

}  // namespace

// Letters map to 1..6 by their place in "difsra", so 'f' gives 3; any other character, an
// upper-case one included, gives 0, which names2 treats as unknown.
int AddLanguageOfLetter(QChar letter)
{
    static const QString letters = QStringLiteral("difsra");
    const qsizetype i = letters.indexOf(letter);
    return i < 0 ? 0 : static_cast<int>(i) + 1;
}

// src.cfg is replaced by a new record on each call. The result is true only when this call added
// no errors, so errors already in the list do not count; on false src holds a partly read
// configuration.
bool CfgSourceFromJson(const QJsonObject& json, CfgSource& src, QStringList& errors)
{
    const int errorsBefore = errors.size();
    Reader r(errors);
    src.cfg = std::make_shared<TCfgRec>();
    readHead(json, src, r);
    readInfo(json, src, r);
    SourceNames names;
    readPlainTexts(json, *src.cfg, r, names);
    readGroups(json, *src.cfg, r, names);
    // Cleared so that letters from an earlier call do not remain.
    src.addNames.clear();
    for (const QChar letter : names.letters)
        src.addNames[letter] = addNamesOf(*src.cfg, names, letter);
    return errors.size() == errorsBefore;
}

bool CfgSourceFromJsonText(const QByteArray& text, CfgSource& source, QStringList& errors)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &pe);
    // Both failures give one message built from pe and leave the source untouched.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        errors << QStringLiteral("JSON: %1 at offset %2").arg(pe.errorString()).arg(pe.offset);
        return false;
    }
    return CfgSourceFromJson(doc.object(), source, errors);
}

// Compares the default values of fixed-address header parameters with the info fields they mirror
// and returns one message per mismatch; nothing is checked without an info block or when parameter
// 2 has flag 0x800.
QStringList CheckHeaderParams(const CfgSource& source)
{
    QStringList out;
    const TCfgRec& cfg = *source.cfg;
    if (!source.layout.withInfo)
        return out;
    const TParaRec* type = cfg.FindPara(2);
    if (type && (type->Flags & 0x800))
        return out;  // selector header values come from the info block itself
    // A parameter absent from cfg is skipped without a message.
    auto check = [&](int addr, int expected, int bits, const char* what) {
        const TParaRec* p = cfg.FindPara(addr);
        if (!p)
            return;
        // 8-bit checks compare the low byte unsigned; 16-bit checks sign-extend the low word, so a
        // DefVal of 0xFFFF matches an expected -1.
        const int value = bits == 8 ? (p->DefVal & 0xFF) : static_cast<int16_t>(p->DefVal & 0xFFFF);
        if (value != expected)
            out << QStringLiteral("parameter %1 holds %2 but %3 is %4").arg(addr).arg(value).arg(QLatin1String(what)).arg(expected);
    };
    check(4, cfg.MaxSet, 8, "maxSet");
    check(5, cfg.AccessParAdr, 16, "accessParAdr");
    check(8, cfg.SetPtrParAdr, 16, "setPtrParAdr");
    check(9, cfg.ActSetParAdr, 16, "actSetParAdr");
    check(42, cfg.FinishParAdr, 16, "finishParAdr");
    // quintelBase is checked only when quintelCount is non-zero.
    if (cfg.QuintelCount > 0)
        check(43, cfg.QuintelBase, 16, "quintelBase");
    check(55, cfg.ScopeBase, 16, "scopeBase");
    return out;
}

// ---- dump ---------------------------------------------------------------

namespace {

// Hexadecimal JSON strings.
QString hex(uint32_t v, int digits)
{
    // Pads to `digits` hex digits and upper-cases them while the prefix stays lower-case:
    // hex(0xab, 4) gives "0x00AB", quotes included.
    return QStringLiteral("\"0x%1\"").arg(v, digits, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
}

QString addrText(int16_t a)
{
    // -1 is a bare number; other negatives are a quoted "-0x" string of the magnitude, e.g. -16
    // gives "-0x0010"; all these forms are ones integer() reads back.
    if (a < 0)
        return a == -1 ? QStringLiteral("-1")
                       : QStringLiteral("\"-0x%1\"").arg(-int(a), 4, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("-0X"), QLatin1String("-0x"));
    return hex(static_cast<uint16_t>(a), 4);
}

QString q(const QString& s)
{
    // A JSON string literal.
    QJsonArray a{s};
    // Serialising a one-element array and dropping its brackets gives the string with Qt's JSON
    // escaping.
    QByteArray b = QJsonDocument(a).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(b.mid(1, b.size() - 2));
}

QString kv(const char* key, const QString& value)
{
    return QLatin1Char('"') + QLatin1String(key) + QStringLiteral("\": ") + value;
}

QString num(qint64 v)
{
    return QString::number(v);
}

}  // namespace

// Built by hand, which keeps keys in the order written here, where a QJsonObject would sort them,
// and gives each record its own line; only first-language names are written, never name2.
QByteArray CfgSourceToJsonText(const TCfgRec& cfg, const CfgFileLayout& layout)
{
    QStringList top;
    top << kv("cfgId", num(cfg.CfgId));
    top << kv("fileVersion", num(layout.version));
    top << kv("newStyle", cfg.NewStyle ? QStringLiteral("true") : QStringLiteral("false"));
    // trailer is written only when false and the version is not older than kCfgFileVersion;
    // elsewhere it is left out and the reader defaults it to true.
    if (layout.version <= kCfgFileVersion && !layout.withTrailer)
        top << kv("trailer", QStringLiteral("false"));
    if (layout.withInfo) {
        QStringList info;
        info << kv("groupName", q(cfg.GroupName)) << kv("typeName", q(cfg.TypeName))
             << kv("accessParAdr", addrText(cfg.AccessParAdr)) << kv("setPtrParAdr", addrText(cfg.SetPtrParAdr))
             << kv("actSetParAdr", addrText(cfg.ActSetParAdr)) << kv("typeParAdr", addrText(cfg.TypeParAdr))
             << kv("finishParAdr", addrText(cfg.FinishParAdr)) << kv("accessValue", num(cfg.AccessValue))
             << kv("typeValue", num(cfg.TypeValue)) << kv("finishValue", num(cfg.FinishValue))
             << kv("maxSet", num(cfg.MaxSet)) << kv("quintelCount", num(cfg.QuintelCount & 0xFFFF))
             << kv("quintelSel", addrText(cfg.QuintelSel)) << kv("quintelBase", addrText(cfg.QuintelBase));
        top << kv("info", QLatin1Char('{') + info.join(QStringLiteral(", ")) + QLatin1Char('}'));
    } else {
        // A null info makes the reader take its no-info path.
        top << kv("info", QStringLiteral("null"));
    }
    top << kv("scopeBase", addrText(cfg.ScopeBase));

    QStringList tables;
    for (const auto& t : cfg.PlainTexts) {
        QStringList defs;
        for (const auto& d : t->DefList) {
            QStringList values;
            for (const auto& s : d->SubList)
                values << QStringLiteral("          {") + kv("value", num(s->Value)) + QStringLiteral(", ") + kv("attr", num(s->Attr))
                        + QStringLiteral(", ") + kv("name", q(s->GetName(0))) + QLatin1Char('}');
            defs << QStringLiteral("        {") + kv("mask", hex(d->Mask, 8)) + QStringLiteral(", ") + kv("name", q(d->GetName(0)))
                    + QStringLiteral(", \"values\": [\n") + values.join(QStringLiteral(",\n")) + QStringLiteral("\n        ]}");
        }
        // textId is written unsigned, so a stored -1 becomes 65535, which i16 reads back as the
        // same stored value.
        tables << QStringLiteral("    {") + kv("textId", num(static_cast<uint16_t>(t->TextId))) + QStringLiteral(", \"defs\": [\n")
                  + defs.join(QStringLiteral(",\n")) + QStringLiteral("\n    ]}");
    }
    top << QStringLiteral("\"plainTexts\": [\n") + tables.join(QStringLiteral(",\n")) + QStringLiteral("\n  ]");

    QStringList groups;
    for (const auto& g : cfg.GrpList) {
        QStringList params;
        for (const auto& p : g->ParaList) {
            QStringList f;
            // Every field is written, defaults included.
            f << kv("addr", addrText(p->Addr)) << kv("name", q(p->GetName(0))) << kv("idText", q(p->GetIdText()))
              << kv("textId", num(p->TextId)) << kv("defCount", num(p->DefCount)) << kv("lowerLim", num(p->LowerLim))
              << kv("upperLim", num(p->UpperLim)) << kv("defVal", num(p->DefVal)) << kv("attr", hex(p->Attr, 8))
              << kv("flags", hex(p->Flags, 8)) << kv("mul", num(p->Mul)) << kv("div", num(p->Div))
              << kv("offset", num(p->Offset)) << kv("format", hex(p->Format, 4));
            params << QStringLiteral("        {") + f.join(QStringLiteral(", ")) + QLatin1Char('}');
        }
        QStringList f;
        f << kv("index", num(g->Index))
          << kv("idChar", q(fromCodePage(QByteArrayView(g->IdChar.data(), 2), CodePage::Cp1252)))
          << kv("shortcut", q(fromCodePage(QByteArrayView(&g->Shortcut, 1), CodePage::Cp1252)))
          << kv("prop", hex(static_cast<uint16_t>(g->Prop), 4)) << kv("baseAddr", addrText(g->BaseAddr))
          << kv("maxPara", num(g->MaxPara)) << kv("lastPara", num(g->LastPara)) << kv("name", q(g->GetName(0)));
        groups << QStringLiteral("    {") + f.join(QStringLiteral(", ")) + QStringLiteral(", \"params\": [\n")
                  + params.join(QStringLiteral(",\n")) + QStringLiteral("\n    ]}");
    }
    top << QStringLiteral("\"groups\": [\n") + groups.join(QStringLiteral(",\n")) + QStringLiteral("\n  ]");

    // The whole text ends with a newline and is encoded as UTF-8.
    return (QStringLiteral("{\n  ") + top.join(QStringLiteral(",\n  ")) + QStringLiteral("\n}\n")).toUtf8();
}
