// The request side of tPBS: placing requests, the parameter channel,
// process data, telegrams over the acyclic connection, answer delivery and
// the synchronous exchange.

#include "comm/pbs.h"
#include "platform/clock.h"

#include "comm/card_driver_support.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// Reads n bytes with the most significant byte first, so {0x12, 0x34} with n 2 gives 0x1234.
uint32_t getBE(const uint8_t* p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Writes only the low n bytes of v, most significant first; higher bytes are dropped, so
// 0x12345678 with n 2 writes 0x56, 0x78.
void putBE(uint8_t* p, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = uint8_t(v >> (8 * (n - 1 - i)));
}

// A value of 1, 2 or 4 bytes, big-endian, the short ones sign-extended.
int32_t valueBE(const uint8_t* p, int len)
{
    // The casts sign-extend the short forms, so 0xFF with length 1 gives -1; any other length,
    // including 3, gives 0.
    switch (len) {
    case 1: return int8_t(p[0]);
    case 2: return int16_t(getBE(p, 2));
    case 4: return int32_t(getBE(p, 4));
    default: return 0;
    }
}

} // namespace

int tPBS::ErrorResult(int Class, int Code, int Add)
{
    // Classes 6 and 8 are looked up by code and additional code. For example, class 6 code 3 with
    // additional 48 gives 8. A timeout (class 6, code 2) gives NoAnswer.
    if (Class == 5)
        return 14;
    if (Class == 6) {
        switch (Code) {
        case 2: return QelResult::NoAnswer;
        case 3: return Add == 0 ? 4 : (Add == 48 ? 8 : 7);
        case 4: return 13;
        case 5: return (Add == 0 || Add == 16) ? 3 : (Add == 17 ? 13 : 7);
        case 7: return 13;
        default: return 7;
        }
    }
    if (Class == 8 && Code == 0) {
        switch (Add) {
        case 0: return 15;
        case 16: return 12;
        case 34: return 6;
        case 48: return 3;
        case 51: return 11;
        case 52: return 7;
        case 55: return 15;
        default: return 7;
        }
    }
    // A refusal the table does not know is still a refusal.
    return 7;
}

int tPBS::ReadParaReq(int Addr, int Service, const TTelData& Data) { return Place(true, Addr, Service, Data); }

int tPBS::WriteParaReq(int Addr, int Service, const TTelData& Data) { return Place(false, Addr, Service, Data); }

int tPBS::Place(bool IsRead, int Addr, int Service, const TTelData& Data)
{
    // A closed or closing driver refuses before the busy check, so it reports DriverClosed even
    // while a request is outstanding.
    if (!FOpenFlag || FClosing)
        return QelResult::DriverClosed;
    const int found = SlaveIndexOf(Addr);
    // An address not in the slave list uses the spare record. RequestStep sends nothing for it, so
    // it ends only through the timeout.
    const int idx = found < 0 ? SpareIndex : found;
    if (FBusy != 0)
        return QelResult::DriverBusy;
    // Ids run 1..MaxReqId and wrap back to 1. The id is taken before the service checks, so a
    // request refused below as NotSupported still uses one up.
    FReqId = FReqId % MaxReqId + 1;
    FService = Service;
    FAddr = Addr;
    FSync = false;

    TRequest r;
    if (Service == QelService::Plain) {
        r.Kind = IsRead ? 1 : 2;
        // Plain addresses are shifted by 0x2000, so address 5 goes out as 0x2005. A write sends
        // the 16-bit word at data offset 2, sign-extended.
        r.ParAdr = uint16_t(Data.ParAdr + 0x2000);
        r.Set = 0;
        if (!IsRead) {
            r.Length = 2;
            r.Value = int16_t(Data.GetU16(2));
        }
    } else if (Service == QelService::Fieldbus) {
        // Only variable access is mapped. The address comes from bytes 2-3, the set from byte 4,
        // the length from byte 5 and the value from byte 6 onwards.
        if (Data.GetByte(0) != fbVarAcc)
            return QelResult::NotSupported;
        r.Kind = IsRead ? 1 : 2;
        r.ParAdr = Data.GetU16(2);
        r.Set = Data.GetByte(4);
        if (!IsRead) {
            r.Length = Data.GetByte(5);
            // The length code has two bits; anything else would spill into
            // the toggle and error bits or send stale value bytes.
            if (r.Length != 1 && r.Length != 2 && r.Length != 4)
                return QelResult::NotSupported;
            r.Value = valueBE(Data.Bytes() + 6, r.Length);
        }
    } else if (Service == 16 || Service == 17) {
        r.Kind = IsRead ? 5 : 6;
        // Format 1 carries two 32-bit words and format 2 carries four 16-bit words in process data
        // bytes 8..15.
        r.PdFormat = Service == 16 ? 1 : 2;
    } else if (Service == 48 || Service == 49) {
        if (IsRead)
            return QelResult::NotSupported;
        r.Kind = 7;
        r.PdFormat = Service == 48 ? 1 : 2;
    } else if (Service >= 0 && Service <= 12) {
        uint8_t tel[BinCodec::TelBufferSize] = {};
        const int len = BinBuildTel(Service, FReqId, Data, !IsRead, tel);
        // Tel holds 64 bytes, so a longer telegram cannot be stored.
        if (len < 0 || len > 64)
            return QelResult::NotSupported;
        r.Kind = IsRead ? 3 : 4;
        r.TelLen = uint8_t(len);
        std::memcpy(r.Tel, tel, size_t(len));
    } else {
        return QelResult::NotSupported;
    }

    FRec = TRecTel{};
    // The request data stay in the answer, so answers that carry no payload of their own return
    // them unchanged.
    FRec.Data = Data;
    if ((r.Kind == 6 || r.Kind == 7) && idx != SpareIndex) {
        // The spare record has no image, so it gets no process data.
        uint8_t* out = FSlaves[size_t(idx)].Out + 8;
        if (r.PdFormat == 1) {
            putBE(out, Data.GetU32(0), 4);
            putBE(out + 4, Data.GetU32(4), 4);
        } else {
            for (int i = 0; i < 4; ++i)
                putBE(out + 2 * i, Data.GetU16(2 * i), 2);
        }
    }
    TRequest& rec = RecordOf(idx);
    const uint8_t toggle = rec.Toggle;
    // The whole record is replaced, but the slave's parameter-channel toggle carries over.
    rec = r;
    rec.Toggle = toggle;
    rec.Pending = true;
    FBusy = 1;
    FReqIndex = idx;
    // The first step runs at once. Kinds 5-7 complete here; the answer is built later, when
    // DeliverAnswer sees the record complete.
    RequestStep(idx);
    // This is set after the step because DeliverAnswer compares a decoded telegram's direction
    // with it.
    FRec.IsRead = IsRead ? 1 : 0;
    return FReqId;
}

bool tPBS::ReadInputs(int Index)
{
    TSlave& s = FSlaves[size_t(Index)];
    if (!InDataExchange(Index) || s.InLen > ImageSize)
        return false;
    uint8_t buf[PAPI_DATA_SIZE] = {};
    uint16_t len = 0;
    int r = PAPI_BUSY;
    // The card is asked again, up to BusyCalls times, while it reports busy. len is reset before
    // each call because the call writes it back.
    for (int i = 0; i < BusyCalls && r == PAPI_BUSY; ++i) {
        len = s.InLen;
        r = FGetData(PAPI_AREA_IO, s.InOfs, &len, buf);
    }
    FLastResult = r;
    // On failure or an overlong length, In keeps its old contents.
    if (r != 0 || len > ImageSize)
        return false;
    std::memcpy(s.In, buf, len);
    return true;
}

bool tPBS::WriteOutputs(int Index)
{
    TSlave& s = FSlaves[size_t(Index)];
    // The image holds 16 bytes; a longer output would read past it.
    if (!InDataExchange(Index) || s.OutLen > ImageSize)
        return false;
    int r = PAPI_BUSY;
    for (int i = 0; i < BusyCalls && r == PAPI_BUSY; ++i)
        r = FSetData(PAPI_AREA_IO, s.OutOfs, s.OutLen, s.Out);
    FLastResult = r;
    return r == 0;
}

void tPBS::RequestStep(int Index)
{
    TRequest& r = RecordOf(Index);
    if (!r.Pending)
        return;
    const bool slave = Index != SpareIndex;
    if (!r.Sent) {
        if (slave) {
            TSlave& s = FSlaves[size_t(Index)];
            switch (r.Kind) {
            case 1:
            case 2:
                ReadInputs(Index);
                // The request uses the opposite of the slave's current toggle bit (0x40 of input
                // byte 0), so its answer shows as a flip. For example, In[0] 0x40 gives toggle 0.
                r.Toggle = (s.In[0] & 0x40) ? 0 : 0x40;
                // A read sends toggle+1. A write adds (Length-1)*16 for the length code in bits
                // 4-5, so a 2-byte write with toggle 0x40 sends 0x52.
                s.Out[0] = r.Kind == 1 ? uint8_t(r.Toggle + 1) : uint8_t((r.Length - 1) * 16 + r.Toggle + 2);
                s.Out[1] = r.Set;
                putBE(s.Out + 2, r.ParAdr, 2);
                std::memset(s.Out + 4, 0, 4);
                if (r.Kind == 2)
                    putBE(s.Out + 4, uint32_t(r.Value), r.Length);
                WriteOutputs(Index);
                break;
            case 3:
            case 4:
                // Without an open connection nothing is sent and the request can only time out.
                // Otherwise the block carries the slave address in byte 0, the telegram length in
                // byte 3 and the telegram from byte 4. The slave index goes as the reference,
                // which TelegramAnswer matches.
                if (s.ConnOpen) {
                    uint8_t d[PAPI_DATA_SIZE] = {};
                    d[0] = s.Addr;
                    d[3] = r.TelLen;
                    std::memcpy(d + 4, r.Tel, r.TelLen);
                    SendRequest(68, d, uint16_t(Index));
                }
                break;
            case 5:
                ReadInputs(Index);
                // Completion does not depend on whether the card read or write worked; the image
                // is used as it stands.
                r.Complete = true;
                break;
            case 6:
                WriteOutputs(Index);
                r.Complete = true;
                break;
            case 7:
                WriteOutputs(Index);
                ReadInputs(Index);
                r.Complete = true;
                break;
            default:
                break;
            }
        }
        r.SendTick = FTick;
        r.Sent = true;
        return;
    }
    if (r.Complete)
        return;
    if (slave && (r.Kind == 1 || r.Kind == 2)) {
        TSlave& s = FSlaves[size_t(Index)];
        ReadInputs(Index);
        // Each later step polls the input until its toggle equals the request's; that input is the
        // answer.
        if ((s.In[0] & 0x40) == r.Toggle) {
            ParamChannelAnswer(s, r);
            return;
        }
    }
    // The timeout is counted in whole ticks, so FTimeOut 1000 gives 18, and the request fails on
    // the 19th tick after sending.
    if (FTick - r.SendTick > FTimeOut / TickMs) {
        r.ErrClass = 6;
        r.ErrCode = 2;
        r.ErrAdd = 0;
        r.Complete = true;
    }
}

void tPBS::ParamChannelAnswer(TSlave& S, TRequest& R)
{
    const uint8_t b0 = S.In[0];
    // Bit 0x80 flags an error, with class in byte 4, code in byte 5 and additional code in bytes
    // 6-7. Class 6 code 5 with additional 1 is still taken as success.
    if (b0 & 0x80) {
        const int add = int(getBE(S.In + 6, 2));
        if (!(S.In[4] == 6 && S.In[5] == 5 && add == 1)) {
            R.ErrClass = S.In[4];
            R.ErrCode = S.In[5];
            R.ErrAdd = uint16_t(add);
        }
    } else if (R.Kind == 1) {
        // Length code 0..3 gives 1..4 bytes. For 3 bytes the value is not read and keeps its
        // earlier value.
        const int len = ((b0 >> 4) & 3) + 1;
        R.Length = uint8_t(len);
        if (len != 3)
            R.Value = valueBE(S.In + 4, len);
    }
    R.Complete = true;
}

void tPBS::TelegramAnswer(const PAPI_BLOCK& B, const uint8_t* D)
{
    // Only the outstanding telegram request, matched by block reference and by the slave address
    // in D[2], is accepted.
    if (FBusy != 1 || FReqIndex == SpareIndex || B.ref != FReqIndex)
        return;
    const TSlave& s = FSlaves[size_t(FReqIndex)];
    TRequest& r = FSlaves[size_t(FReqIndex)].Req;
    if (D[2] != s.Addr || !r.Sent || r.Complete || (r.Kind != 3 && r.Kind != 4))
        return;
    if (B.result == 0) {
        // The answer must fit the 64-byte buffer and start with the request id times 16, so id 3
        // needs 0x30; anything else is ignored.
        if (D[5] <= 63 && D[6] == FReqId * 16) {
            r.TelLen = D[5];
            std::memcpy(r.Tel, D + 6, r.TelLen);
            r.Complete = true;
        }
        return;
    }
    FLastResult = B.result;
    // Only a failure with D[1] equal to 1 ends the request: 0xC2 maps to status 6, 0xA9 to 7, and
    // others to 15. Other failures leave it to time out.
    if (D[1] == 1) {
        r.ErrClass = 8;
        r.ErrCode = 0;
        r.ErrAdd = D[4] == 0xC2 ? 34 : (D[4] == 0xA9 ? 52 : 0);
        r.Complete = true;
    }
}

void tPBS::DeliverAnswer()
{
    // Nothing happens until exactly one request is outstanding and its record is complete.
    if (FBusy != 1)
        return;
    TRequest& r = RecordOf(FReqIndex);
    if (!r.Complete)
        return;
    FRec.Service = FService;
    FRec.InvAdr = FAddr;
    FRec.IsReq = 0;
    FRec.ReqId = FReqId;
    TTelData& d = FRec.Data;
    if (r.ErrClass == 0) {
        FRec.Status = 0;
        if (FService == QelService::Plain) {
            d.SetU16(0, uint16_t(r.ParAdr - 0x2000));
            d.SetU16(2, uint16_t(r.Value));
        } else if (FService == QelService::Fieldbus) {
            d.SetU16(2, r.ParAdr);
            d.SetByte(4, r.Set);
            d.SetByte(5, r.Length);
            // A length of 3 writes the address, set and length but no value bytes.
            if (r.Length == 1 || r.Length == 2 || r.Length == 4) {
                uint8_t v[4];
                putBE(v, uint32_t(r.Value), r.Length);
                for (int i = 0; i < r.Length; ++i)
                    d.SetByte(6 + i, v[i]);
            }
        } else if (r.Kind == 5 || r.Kind == 7) {
            if (FReqIndex != SpareIndex) {
                const uint8_t* in = FSlaves[size_t(FReqIndex)].In + 8;
                if (r.PdFormat == 1) {
                    d.SetU32(0, getBE(in, 4));
                    d.SetU32(4, getBE(in + 4, 4));
                } else {
                    for (int i = 0; i < 4; ++i)
                        d.SetU16(2 * i, uint16_t(getBE(in + 2 * i, 2)));
                }
            }
        } else if (r.Kind == 3 || r.Kind == 4) {
            // Decoding works on a copy, so a rejected answer still carries the request data.
            TRecTel dec = FRec;
            const int res = BinDecodeTel(dec, r.TelLen, r.Tel);
            // An answer to another service or direction is no answer to
            // this request.
            if (res < 0 || dec.Service != (FService & BinCodec::ServiceMask) || dec.IsRead != FRec.IsRead) {
                FRec.Status = QelResult::Malformed;
            } else {
                dec.Service = FService;
                dec.InvAdr = FAddr;
                dec.ReqId = FReqId;
                dec.IsReq = 0;
                FRec = dec;
            }
        }
    } else {
        FRec.Status = ErrorResult(r.ErrClass, r.ErrCode, r.ErrAdd);
        // Bytes 0-3 get the shifted address and the value for every service, including telegrams
        // and process data.
        d.SetU16(0, uint16_t(r.ParAdr - 0x2000));
        d.SetU16(2, uint16_t(r.Value));
    }
    // The record is freed but keeps its toggle for the next parameter request.
    r.Pending = r.Sent = r.Complete = false;
    FinishAnswer();
}

void tPBS::FinishAnswer()
{
    FAnswerTick = FTick;
    // A synchronous answer stays held (busy 2) until SyncEvaluate takes it. Otherwise the driver
    // is free at once and the answer goes out as a posted event carrying a copy of FRec.
    if (FSync) {
        FBusy = 2;
        Wake();
        SyncWake();
        return;
    }
    FBusy = 0;
    QCoreApplication::postEvent(this, new TCardAnswerEvent(AnswerEvent, FRec));
}

void tPBS::AbandonOutstanding(int Status)
{
    if (FBusy != 1)
        return;
    TRequest& r = RecordOf(FReqIndex);
    const uint8_t toggle = r.Toggle;
    // Every field but the toggle is cleared. FRec keeps its data and gets only the header and the
    // given status.
    r = TRequest{};
    r.Toggle = toggle;
    FRec.Service = FService;
    FRec.InvAdr = FAddr;
    FRec.IsReq = 0;
    FRec.ReqId = FReqId;
    FRec.Status = Status;
    FinishAnswer();
}

// ------------------------------------------------------ synchronous exchange

// The exchange is the common loop without its wait for idle: it sets the
// synchronous flag once its request is placed (placing clears it), and
// takes the answer once the tick has delivered it (busy 2), or once the
// bus has stopped.
tCustomQelProt::TSyncPolicy tPBS::SyncPolicy() const
{
    TSyncPolicy policy;
    policy.WaitsForIdle = false;
    return policy;
}

void tPBS::SyncPlaced(int)
{
    FSync = true;
}

int tPBS::SyncEvaluate(TRecTel& Rsp)
{
    // Once the timer has stopped, whatever FRec holds is returned even though the request is still
    // outstanding, and busy is cleared.
    if (FBusy == 1 && FTimer.isActive())
        return QelResult::Pending;
    FBusy = 0;
    FSync = false;
    Rsp = FRec;
    return FRec.Status;
}

int tPBS::SyncResult(const TRecTel& Rsp) const
{
    // Driver-level statuses at or below DriverClosed pass through. Protocol errors such as 7 count
    // as Ok here and stay only in Rsp.Status.
    return Rsp.Status <= QelResult::DriverClosed ? Rsp.Status : QelResult::Ok;
}
