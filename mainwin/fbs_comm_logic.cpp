/*
 * Drives the fieldbus test window as a scheduler client. The buttons only set a request mode or a
 * write flag. The scheduler later calls GetRequest, which turns the mode into one telegram, and
 * HandleResponse, which writes the answer into the view. A mode moves from a "wanted" state to a
 * "sent" state when its request goes out. It returns to idle, or to continuous polling, when the
 * answer arrives. The field texts are read with ParseNumber, which accepts hexadecimal with an H
 * suffix or a $ prefix.
 */
#include "mainwin/fbs_comm_logic.h"

#include "config/answer_fields.h"
#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "project/vortalin_prj.h"

#include <QStringList>

#include <algorithm>

namespace {

// Produces upper-case hexadecimal, zero-padded to the given width, with a lower-case h appended
// after upper-casing. For example, hexText(0x6000, 4) gives "6000h" and hexText(10, 2) gives
// "0Ah".
QString hexText(uint32_t v, int digits)
{
    return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper() + QLatin1Char('h');
}

} // namespace

TFbsCommLogic::TFbsCommLogic(IFbsView& View, IFbsInteraction& Ui, TVortalinPrj* Prj, const TVortalinText* Texts,
                             TScheduler* Sch)
    : FView(View)
    , FUi(Ui)
    , FPrj(Prj)
    , FTexts(Texts)
    , FSch(Sch)
{
}

TFbsCommLogic::~TFbsCommLogic() = default;

QString TFbsCommLogic::ErrorText(int Status) const
{
    return LangLookup::ErrorText(Texts(), Status);
}

int TFbsCommLogic::ParseNumber(const QString& Text, int Width)
{
    const QString t = Text.trimmed().toUpper();
    bool ok = false;
    qlonglong v = 0;
    // An H anywhere counts as the suffix. For example, "6000h" becomes "6000H", and "6000" is read
    // as hex, giving 24576. Any text after the H is ignored.
    const int h = t.indexOf(QLatin1Char('H'));
    if (h >= 0)
        v = t.left(h).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (!ok)
        return 0;
    // Width 1 keeps the low byte: "300" gives 300 & 0xFF = 44. Width 4, or any width other than 1
    // and 2, keeps 32 bits cast to int, so "FFFFFFFFh" gives -1.
    switch (Width) {
    case 1: return int(v & 0xFF);
    case 2: return int(v & 0xFFFF);
    default: return int(uint32_t(v));
    }
}

QString TFbsCommLogic::GetCaption() const
{
    const QString head = QStringLiteral("Feldbus - ");
    if (TVortalinPrj* prj = Prj()) {
        // A name that is empty or only blanks falls back to the language word and the address.
        // With no inverter chosen, that address is 240.
        if (const TPrjInvRec* inv = prj->GetInv(FInvAdr); inv && !inv->GetName().trimmed().isEmpty())
            return head + inv->GetName();
    }
    const QString word = LangLookup::Text(Texts(), 0, 0);
    return head + word + QLatin1Char(':') + QString::number(FInvAdr);
}

void TFbsCommLogic::Shown(QObject* Owner)
{
    // Picks the lowest address from 0 to MaxInvAdr that the project knows. With no project, or no
    // inverter in it, the address stays NoInverter.
    FInvAdr = NoInverter;
    if (TVortalinPrj* prj = Prj()) {
        for (int a = 0; a <= MaxInvAdr; ++a)
            if (prj->GetInv(a)) {
                FInvAdr = a;
                break;
            }
    }
    // Registers at most once per show; after Closed has unregistered, the next Shown registers
    // again. The lambdas capture this. FClient is the last member declared, so it is destroyed
    // first.
    if (!FClient.Registered() && Sch()) {
        FClient = TSchClient(
            *Sch(), Owner, [this](TReqRec& r) { GetRequest(r); },
            [this](const TRecTel& rsp, int tag) { HandleResponse(rsp, tag); }, [this] { InvListChanged(); });
    }
    FClient.SetState(csPolled);
    FView.SetFunktion(0);
    FView.SetCaption(GetCaption());
}

void TFbsCommLogic::Closed()
{
    FClient.SetState(csPaused);
    FClient.Unregister();
}

void TFbsCommLogic::InverterClicked()
{
    const QString word = LangLookup::Text(Texts(), 5, 0);
    int16_t adr = int16_t(FInvAdr);
    // Only result 1 takes the chosen address. A cancel (2) leaves the current address and the
    // caption unchanged.
    if (FUi.SelectInv(word + QStringLiteral("; ") + QString::number(FInvAdr), adr) == 1) {
        FInvAdr = adr;
        captionChanged();
    }
}

void TFbsCommLogic::captionChanged()
{
    FView.SetCaption(GetCaption());
    FClient.ItemChanged();
}

void TFbsCommLogic::PageChanged(int Page)
{
    // Going to page 0 stops continuous polling. Page 1 starts polling only when Update is checked;
    // otherwise the current mode is kept as it is.
    if (Page == 0)
        FReqMode = rmIdle;
    else if (Page == 1 && FView.UpdateChecked())
        FReqMode = rmPdContinuous;
}

int TFbsCommLogic::PdService() const
{
    switch (FView.PdType()) {
    case 0: return 16;
    case 2: return 48;
    case 3: return 49;
    default: return 17;
    }
}

void TFbsCommLogic::GetRequest(TReqRec& Req)
{
    Req.InvAdr = FInvAdr;
    // Valid starts at 0, so a call that finds nothing to send hands back an unused request.
    Req.Valid = 0;
    // Service-13 layout: byte 0 holds the function, bytes 2-3 the index, byte 4 the subindex and
    // byte 5 the length. The Daten bytes are added after this by the write case.
    auto service13 = [&](bool read) {
        Req.Service = QelService::Fieldbus;
        Req.Data = TTelData{};
        Req.Data.SetByte(0, uint8_t(FView.Funktion()));
        Req.Data.SetU16(2, uint16_t(ParseNumber(FView.Field("Index"), 2)));
        Req.Data.SetByte(4, uint8_t(ParseNumber(FView.Field("Subindex"), 1)));
        Req.Data.SetByte(5, uint8_t(ParseNumber(FView.Field("Laenge"), 1)));
        Req.Tag = 0;
        Req.IsRead = read ? 1 : 0;
        Req.Valid = 1;
    };
    switch (FReqMode) {
    case rmIdle: {
        // Idle sends nothing except a pending OK write. The flag is cleared at once, so each click
        // gives exactly one write.
        if (!FWriteWanted)
            return;
        FWriteWanted = false;
        FReqMode = rmPdWriteSent;
        Req.Service = PdService();
        Req.Data = TTelData{};
        // Services 16 and 48 send two 32-bit words from PdOut1 and PdOut2 and ignore PdOut3 and
        // PdOut4. Services 17 and 49 send four 16-bit words. For example, PdOut1 "12345678h"
        // becomes 0x12345678 at byte 0.
        if (Req.Service == 16 || Req.Service == 48) {
            Req.Data.SetU32(0, uint32_t(ParseNumber(FView.Field("PdOut1"), 4)));
            Req.Data.SetU32(4, uint32_t(ParseNumber(FView.Field("PdOut2"), 4)));
        } else {
            const char* names[] = {"PdOut1", "PdOut2", "PdOut3", "PdOut4"};
            for (int i = 0; i < 4; ++i)
                Req.Data.SetU16(2 * i, uint16_t(ParseNumber(FView.Field(names[i]), 2)));
        }
        Req.IsRead = 0;
        Req.Valid = 1;
        return;
    }
    case rmReadWanted:
        service13(true);
        FReqMode = rmReadSent;
        return;
    case rmWriteWanted: {
        service13(false);
        const QString daten = FView.Field("Daten");
        int pos = kFieldbusDataPos;
        // The Daten bytes start at kFieldbusDataPos, empty pieces are skipped, and at most
        // kFieldbusMaxData bytes are taken. For example, "1,,0Ah" writes 1 and then 10.
        for (const QString& piece : daten.split(QLatin1Char(','))) {
            if (pos >= kFieldbusDataPos + kFieldbusMaxData)
                break;
            if (piece.trimmed().isEmpty())
                continue;
            Req.Data.SetByte(pos++, uint8_t(ParseNumber(piece, 1)));
        }
        FReqMode = rmWriteSent;
        return;
    }
    case rmPdContinuous: {
        const int type = FView.PdType();
        // Polling reads with service 16 for items 0 and 2, and with 17 otherwise, including when
        // no type is chosen.
        Req.Service = (type == 0 || type == 2) ? 16 : 17;
        Req.Data = TTelData{};
        Req.IsRead = 1;
        Req.Valid = 1;
        return;
    }
    default:
        // The request handed out before got no answer: the driver refused it.
        FReqMode = rmIdle;
        FUi.Message(QStringLiteral("Unsupported service 13"));
        return;
    }
}

void TFbsCommLogic::HandleResponse(const TRecTel& Rsp, int)
{
    switch (FReqMode) {
    case rmReadSent:
    case rmWriteSent:
        // Both read and write answers end the exchange and return to idle. Only a successful read
        // answer fills the fields.
        if (Rsp.Status != 0) {
            FUi.Message(ErrorText(Rsp.Status));
        } else if (Rsp.IsRead == 1) {
            const TFieldbusAnswer a = FieldbusAnswer(Rsp.Data);
            FView.SetField("Laenge", QString::number(a.Length));
            FView.SetField("Index", hexText(a.Index, 4));
            FView.SetField("Subindex", QString::number(a.Subindex));
            QString text;
            if (a.Func == fbIdentify) {
                text = QString::fromLatin1(a.Bytes);
            } else {
                // Data other than Identify are shown as hex bytes, each followed by a comma, for
                // example "01h,0Ah,".
                for (const char c : a.Bytes)
                    text += hexText(uint8_t(c), 2) + QLatin1Char(',');
            }
            FView.SetField("Daten", text);
        }
        FReqMode = rmIdle;
        return;
    case rmPdContinuous:
    case rmPdWriteSent:
        if (Rsp.Status != 0) {
            FView.SetField("PDin1", ErrorText(Rsp.Status));
            FView.SetField("PDin2", QStringLiteral("?"));
            FView.SetField("PDin3", QStringLiteral("?"));
            FView.SetField("PDin4", QStringLiteral("?"));
        } else if (Rsp.IsRead == 1 || Rsp.Service == 48 || Rsp.Service == 49) {
            const TProcDataIn in = ProcDataIn(Rsp.Service, Rsp.Data);
            const char* const names[4] = {"PDin1", "PDin2", "PDin3", "PDin4"};
            for (int i = 0; i < 4; ++i)
                FView.SetField(names[i], i < in.Count ? hexText(in.Words[size_t(i)], in.Count == 2 ? 8 : 4)
                                                      : QStringLiteral("-"));
        }
        // A write answer picks the next mode from the Update box. A pending OK click then
        // overrides it and forces idle, so the next GetRequest sends that write.
        if (Rsp.IsRead == 0)
            FReqMode = FView.UpdateChecked() ? rmPdContinuous : rmIdle;
        if (FWriteWanted)
            FReqMode = rmIdle;
        return;
    default:
        return;
    }
}
