/*
 * Extracts parameter values and description words from fixed byte positions in an answer's data
 * area, and runs one synchronous plain read.
 */
#include "config/para_answer.h"

#include "comm/prot_sel.h"
#include "config/cfg_records.h"

int32_t PlainValue(const TTelData& Data)
{
    return Data.GetI16(2);
}

int32_t LongValue(const TTelData& Data)
{
    return Data.GetI32(4);
}

int32_t ParaValue(int Service, const TTelData& Data, const TParaRec* Para)
{
    switch (Service) {
    case QelService::Plain:
        // With a description that lacks Signed, the word 0xFFFF reads as 65535 instead of -1;
        // without a description the value stays sign-extended.
        if (Para && !(Para->Attr & ParaAttr::Signed))
            return Data.GetU16(2);
        return PlainValue(Data);
    case QelService::ParaSet:
    case QelService::ParaSetAdr:
        return LongValue(Data);
    default:
        return 0;
    }
}

void TakeAttrFlags(const TTelData& Data, TParaRec& Para)
{
    Para.Attr = Data.GetU32(4);
    Para.Flags = Data.GetU32(8);
}

void TakeScaling(const TTelData& Data, TParaRec& Para)
{
    Para.Div = Data.GetI16(2);
    Para.Mul = Data.GetI16(4);
    Para.Offset = Data.GetI16(6);
    Para.Format = Data.GetU16(8);
}

int ReadPlain(TProtSel& ProtSel, int InvAdr, uint16_t Par, TRecTel& Rsp)
{
    Rsp = TRecTel{};
    TTelData data;
    data.ParAdr = Par;
    data.ParSet = 0;
    const int r = ProtSel.ReadPara(InvAdr, QelService::Plain, data, Rsp);
    // A nonzero driver result takes precedence; the answer's status is returned only when the
    // exchange ran.
    return r != 0 ? r : Rsp.Status;
}
