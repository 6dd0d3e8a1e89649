// The download-list reader and the header probe on arbitrary file bytes:
// the line parser, the operator description of a note, the whole reader of
// the list logic (without a project, so every line goes through it) and
// GetDwnFileCfgId on a file holding the bytes; a last line without its line
// end is never taken, and what the list writes of it reads back whole.

#include "lists/dwn_file.h"
#include "lists/dwn_load_engine.h"
#include "platform/text_lines.h"

#include "fuzz_support.h"

#include <QByteArray>
#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

class SilentUi : public IDwnInteraction {
public:
    // Every question is answered No, so reading goes on.
    int Message(const TDwnMessage& m) override { return m.Buttons == dblYesNoCancel ? 1 : 0; }
    QString ChooseSaveFile(const TDwnSaveDlg&) override { return {}; }
    int ChooseInverter(const QString&, int) override { return -1; }
    IProgress& Progress() override { return progress_; }
    void ShowWait(const QString&, const QString&, int) override {}
    void UpdateWait(int) override {}
    void HideWait() override {}

private:
    NoProgress progress_;
};

// In the run's own scratch folder, which goes with the run.
QString scratchFile() { return qelfuzz::scratchPath(QStringLiteral("dwn_list.dw5")); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    for (const QString& line : SplitDwnFileLines(bytes)) {
        const TDwnFileLine l = ParseDwnLine(line);
        if (l.kind == TDwnFileLine::Fields) {
            TParaRec para;
            QString note;
            ParseOpParaNote(l.Text, para, note);
        }
    }
    const int fromBytes = DwnCfgIdOfBytes(bytes);
    // A last line without its line end is never taken: the lines are those
    // of the file without it.
    if (SplitTextLines(bytes, TLineEnds::CrLf).CutLine) {
        const QByteArray whole = bytes.left(bytes.lastIndexOf('\n') + 1);
        const TDwnFileContent all = ReadDwnFile(bytes);
        const TDwnFileContent before = ReadDwnFile(whole);
        if (all.Report.Whole() || all.Lines.size() != before.Lines.size()
            || DwnCfgIdOfBytes(whole) != fromBytes)
            __builtin_trap();
    }

    const QString file = scratchFile();
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    if (GetDwnFileCfgId(file) != fromBytes)
        __builtin_trap();

    SilentUi ui;
    TDwnLoadEngine engine(nullptr, nullptr, nullptr, ui);
    engine.LoadData(file);
    // Whatever was read can be written, and what is written reads whole:
    // the list is bound to its file.
    TDwnFileHeader h;
    h.Remark = engine.Remark;
    h.CfgId = engine.CfgId;
    h.OpList = engine.OpList;
    h.ColWidths = engine.ColWidths;
    const QByteArray written = DwnListBytes(h, engine.Lines);
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(written);
    }
    TDwnLoadEngine back(nullptr, nullptr, nullptr, ui);
    back.LoadData(file);
    if (back.FileName != file || back.Lines.size() != engine.Lines.size())
        __builtin_trap();
    return 0;
}
