/*
 * Maps TProgCfg's fields and its driver configurations to named values under keys of the settings
 * store, using tables of TStoredValue that KeyReader reads and KeyWriter writes. LoadFromStore
 * reads the keys in a fixed order and returns false at the first one that is absent or fails.
 * Fields read before that point stay changed. SaveToStore writes the keys in nearly the same order
 * and stops at the first failure. The rest copies options to and from the TOptValues that the
 * option dialog edits, and builds the driver-version lookup the dialog shows.
 */
#include "prog_cfg.h"

#include "comm/prot_sel.h"
#include "comm/to_prop.h"
#include "config/stored_values.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <cerrno>

// The main program's values in the settings store.
namespace ProgCfgValues {

using namespace StoredValues;

using P = TProgCfg;

// The six protocol rows share DefProts, each naming its own protocol constant as the bit to read
// and write.
const TStoredValue<P> kDefPrjValues[] = {
    {"MinInvAdr", &P::MinInvAdr, TForm::Int, Required, Saved},
    {"MaxInvAdr", &P::MaxInvAdr, TForm::Int, Required, Saved},
    {"Ansi", &P::DefProts, TForm::ProtBit, Required, Saved, prANSI},
    {"Zelk", &P::DefProts, TForm::ProtBit, Required, Saved, prZelk},
    {"IBS", &P::DefProts, TForm::ProtBit, Required, Saved, prIBS},
    {"IP", &P::DefProts, TForm::ProtBit, Required, Saved, prIP},
    {"CAN", &P::DefProts, TForm::ProtBit, Required, Saved, prCAN},
    {"PBS", &P::DefProts, TForm::ProtBit, Required, Saved, prPBS},
    // The installation writes "Watchinterval"; names are compared without case.
    {"WatchInterval", &P::Watchinterval, TForm::Int, Required, Saved},
};

const TStoredValue<P> kPrjExplValues[] = {
    {"ShowPlainTextInfo", &P::ShowPlainTextInfo, TForm::Bool, Required, Saved},
    {"ShowParaInfo", &P::ShowParaInfo, TForm::Bool, Required, Saved},
    {"ShowInvisible", &P::ShowInvisible, TForm::Bool, Required, Saved},
    {"ShowSupervisor", &P::ShowSupervisor, TForm::Bool, Required, Saved},
};

const TStoredValue<P> kApplValues[] = {
    {"ApplicationPath", &P::ApplicationPath, TForm::Text, Optional, Kept},
    {"BinPath", &P::BinPath, TForm::Text, Optional, Kept},
    {"DataPath", &P::DataPath, TForm::Text, Optional, Kept},
    {"lng", &P::lng, TForm::Int, Required, Saved},
    {"CloseOnCancel", &P::CloseOnCancel, TForm::Bool, Required, Saved},
    {"CloseOnOK", &P::CloseOnOK, TForm::Bool, Required, Saved},
    {"NoAdvHelpMenu", &P::NoAdvHelpMenu, TForm::Int, Optional, Kept},
    {"ShowDecValue", &P::ShowDecValue, TForm::Bool, Required, Saved},
    {"ChangeDownloadProperties", &P::ChangeDownloadProperties, TForm::Bool, Optional, Kept},
    {"EnableFbsWindow", &P::EnableFbsWindow, TForm::Bool, Optional, Kept},
    {"DwnHighPriority", &P::DwnHighPriority, TForm::Bool, Optional, Saved},
    {"Separator", &P::Separator, TForm::Separator, Optional, Saved},
    {"PtMode", &P::PtMode, TForm::Int, Required, Saved},
    {"ProgLng", &P::ProgLng, TForm::Int, Required, Saved},
    {"SecondLng", &P::SecondLng, TForm::Int, Required, Saved},
    {"AppName", &P::AppName, TForm::Text, Optional, Kept},
    {"AppPicture", &P::AppPicture, TForm::Text, Optional, Kept},
    {"AppIcon", &P::AppIcon, TForm::Text, Optional, Kept},
    {"Vendor", &P::Vendor, TForm::Text, Optional, Kept},
    {"EnableAltBinPath", &P::EnableAltBinPath, TForm::Bool, Optional, Kept},
    {"EnableAltApplPath", &P::EnableAltApplPath, TForm::Bool, Optional, Kept},
};

const TStoredValue<P> kManualValues[] = {
    {"Path", &P::ManualPath, TForm::Text, Optional, Kept},
};

using SerCfg = TSerialDrvCfg;
const TStoredValue<SerCfg> kSerialValues[] = {
    {"SendSingle", &SerCfg::SendSingle, TForm::Bool, Required, Saved},
    {"Baudrate", &SerCfg::Baudrate, TForm::ByteIndex, Required, Saved, B_115200 + 1},
    {"Comport", &SerCfg::Comport, TForm::ByteIndex, Required, Saved, Com9 + 1},
    {"TimeOut", &SerCfg::TimeOut, TForm::Int, Required, Saved},
};
// The DIN 66019 II driver's only.
const TStoredValue<SerCfg> kModemValues[] = {
    {"ModemCmd", &SerCfg::ModemCmd, TForm::Text, Optional, Saved},
};
// Missing in stores written before the switch existed; those count the
// baud index from 9600.
const QString kCloseCom = QStringLiteral("CloseCom");

using IpCfg = TIpDrvCfg;
const TStoredValue<IpCfg> kIpValues[] = {
    {"Host", &IpCfg::Host, TForm::Text, Optional, Saved},
    {"Port", &IpCfg::Port, TForm::Range, Required, Saved, 65535},
    {"TimeOut", &IpCfg::TimeOut, TForm::Int, Required, Saved},
    {"UDP", &IpCfg::UDP, TForm::ByteBool, Required, Saved},
};

using CanCfg = TCanDrvCfg;
const TStoredValue<CanCfg> kCanValues[] = {
    {"CardId", &CanCfg::CardId, TForm::Text, Optional, Saved},
    {"Baudrate", &CanCfg::Baudrate, TForm::ByteIndex, Required, Saved, kCanBaudCount},
    {"TimeOut", &CanCfg::TimeOut, TForm::Int, Required, Saved},
    {"WaitTOut", &CanCfg::WaitTOut, TForm::ByteBool, Required, Saved},
};

using PbsCfg = TPbsDrvCfg;
const TStoredValue<PbsCfg> kPbsValues[] = {
    {"Masteraddress", &PbsCfg::Masteraddress, TForm::Byte, Required, Saved},
    {"Baudrate", &PbsCfg::Baudrate, TForm::ByteIndex, Required, Saved, kPbsBaudCount},
    {"TimeOut", &PbsCfg::TimeOut, TForm::Int, Required, Saved},
};

bool readSerial(const SettingsStore& store, const QString& key, TSerialDrvCfg& cfg, bool withModem)
{
    // A missing serial key returns false, and LoadFromStore then fails as a whole.
    KeyReader r(store, key);
    if (!r.present())
        return false;
    // The results of the table reads are not checked one by one; r.ok() is checked once, after
    // both tables.
    readValues(r, kSerialValues, cfg);
    if (withModem)
        readValues(r, kModemValues, cfg);
    if (!r.ok())
        return false;
    // Clamped so that a stored 5..7 cannot leave the table.
    if (!r.optBool(kCloseCom, cfg.CloseCom) && r.ok())
        cfg.Baudrate = TBaudRate(std::min(int(cfg.Baudrate) + 3, int(B_115200)));
    return r.ok();
}

bool writeSerial(SettingsStore& store, const QString& key, const TSerialDrvCfg& cfg, bool withModem)
{
    KeyWriter w(store, key);
    writeValues(w, kSerialValues, cfg);
    if (withModem)
        writeValues(w, kModemValues, cfg);
    // CloseCom is always written, so a store saved once reads back without the shift.
    w.flag(kCloseCom, cfg.CloseCom);
    return w.ok();
}

// An optional key: absent leaves the fields as they are.
template <class S, size_t N>
bool readOptionalKey(const SettingsStore& store, const QString& key, const TStoredValue<S> (&values)[N], S& s)
{
    KeyReader r(store, key);
    // An absent key counts as success, and readValues runs only when the key is present.
    return !r.present() || readValues(r, values, s);
}

template <class S, size_t N>
bool writeKey(SettingsStore& store, const QString& key, const TStoredValue<S> (&values)[N], const S& s)
{
    KeyWriter w(store, key);
    return writeValues(w, values, s);
}

} // namespace ProgCfgValues

TProgCfg::TProgCfg() : RegistryPath(SettingsStore::defaultPath()) {}

TProgCfg::~TProgCfg() = default;

bool TProgCfg::LoadFromRegistry()
{
    SettingsStore store(RegistryPath);
    // If the store cannot be loaded, no field is touched.
    if (!store.load())
        return false;
    return LoadFromStore(store);
}

bool TProgCfg::LoadFromStore(const SettingsStore& store)
{
    using namespace ProgCfgValues;
    {
        KeyReader r(store, ProgCfgKeys::DefPrj);
        // Values go straight into *this, so a failure here or at a later key leaves the earlier
        // fields changed.
        if (!r.present() || !readValues(r, kDefPrjValues, *this))
            return false;
    }
    {
        KeyReader r(store, ProgCfgKeys::PrjExpl);
        if (!r.present() || !readValues(r, kPrjExplValues, *this))
            return false;
    }
    {
        KeyReader r(store, ProgCfgKeys::Appl);
        if (!r.present())
            return false;
        // The result of this read is ignored; r.ok() is checked once, after the alternate paths
        // have been read.
        readValues(r, kApplValues, *this);
        QString alt;
        // The flags were read just above from the same key, so an alternate path replaces the
        // stored one only when its flag is set and the value is present.
        if (EnableAltApplPath && r.optStr(QStringLiteral("AlternateApplPath"), alt))
            ApplicationPath = alt;
        if (EnableAltBinPath && r.optStr(QStringLiteral("AlternateBinPath"), alt))
            BinPath = alt;
        if (!r.ok())
            return false;
    }
    // Din is read with the modem command, Zelk without it; Din is read first.
    if (!readSerial(store, ProgCfgKeys::Din, Din, true) || !readSerial(store, ProgCfgKeys::Zelk, Zelk, false))
        return false;
    if (!readOptionalKey(store, ProgCfgKeys::IP, kIpValues, Ip)
        || !readOptionalKey(store, ProgCfgKeys::CAN, kCanValues, Can)
        || !readOptionalKey(store, ProgCfgKeys::PBS, kPbsValues, Pbs))
        return false;
    // Manual is read last and without a presence check, and its read result becomes the result of
    // the whole load.
    KeyReader manual(store, ProgCfgKeys::Manual);
    return readValues(manual, kManualValues, *this);
}

bool TProgCfg::SaveToRegistry()
{
    SettingsStore store(RegistryPath);
    // The store is loaded before writing, so the save starts from its current content; a load
    // failure records loadError and writes nothing.
    if (!store.load()) {
        SaveError = store.loadError();
        return false;
    }
    const bool written = SaveToStore(store);
    // What was written before a failure is kept, as the registry would.
    const bool saved = store.save();
    // SaveError comes from the save step only, even when SaveToStore failed before it.
    SaveError = store.saveError();
    return written && saved;
}

// The Manual key is not among the keys written here.
bool TProgCfg::SaveToStore(SettingsStore& store) const
{
    using namespace ProgCfgValues;
    // Stops at the first key that cannot be written.
    return writeKey(store, ProgCfgKeys::DefPrj, kDefPrjValues, *this)
        && writeKey(store, ProgCfgKeys::PrjExpl, kPrjExplValues, *this)
        && writeKey(store, ProgCfgKeys::Appl, kApplValues, *this) && writeSerial(store, ProgCfgKeys::Din, Din, true)
        && writeSerial(store, ProgCfgKeys::Zelk, Zelk, false) && writeKey(store, ProgCfgKeys::IP, kIpValues, Ip)
        && writeKey(store, ProgCfgKeys::CAN, kCanValues, Can) && writeKey(store, ProgCfgKeys::PBS, kPbsValues, Pbs);
}

void TProgCfg::SetOptionDlg(std::unique_ptr<TOptDlgIface> dlg)
{
    optionDlg_ = std::move(dlg);
}

// Only the fields the dialog edits are copied; paths, names and other values read from Appl stay
// out.
TOptValues TProgCfg::OptValues() const
{
    TOptValues v;
    v.DefProts = DefProts;
    v.MinInvAdr = MinInvAdr;
    v.MaxInvAdr = MaxInvAdr;
    v.Watchinterval = Watchinterval;
    v.ProgLng = ProgLng;
    v.CloseOnOK = CloseOnOK;
    v.CloseOnCancel = CloseOnCancel;
    v.Separator = Separator;
    v.DwnHighPriority = DwnHighPriority;
    v.ShowPlainTextInfo = ShowPlainTextInfo;
    v.ShowParaInfo = ShowParaInfo;
    v.ShowDecValue = ShowDecValue;
    v.ShowInvisible = ShowInvisible;
    v.ShowSupervisor = ShowSupervisor;
    v.SecondLng = SecondLng;
    v.lng = lng;
    v.Din = Din;
    v.Zelk = Zelk;
    v.Ip = Ip;
    v.Can = Can;
    v.Pbs = Pbs;
    return v;
}

TOptChanges TProgCfg::TakeOver(const TOptValues& e)
{
    // When compareOptValues reports no change, nothing is assigned, Modified is untouched and no
    // handler is called.
    const TOptChanges c = compareOptValues(OptValues(), e);
    if (!c.Modified)
        return c;
    DefProts = e.DefProts;
    MinInvAdr = e.MinInvAdr;
    MaxInvAdr = e.MaxInvAdr;
    Watchinterval = e.Watchinterval;
    ProgLng = e.ProgLng;
    CloseOnOK = e.CloseOnOK;
    CloseOnCancel = e.CloseOnCancel;
    // Separator alone passes through separatorOf; every other field is copied as it is.
    Separator = separatorOf(e.Separator);
    DwnHighPriority = e.DwnHighPriority;
    ShowPlainTextInfo = e.ShowPlainTextInfo;
    ShowParaInfo = e.ShowParaInfo;
    ShowDecValue = e.ShowDecValue;
    ShowInvisible = e.ShowInvisible;
    ShowSupervisor = e.ShowSupervisor;
    SecondLng = e.SecondLng;
    lng = e.lng;
    Din = e.Din;
    Zelk = e.Zelk;
    Ip = e.Ip;
    Can = e.Can;
    Pbs = e.Pbs;
    // Modified is only ever set here, never cleared.
    Modified = true;
    // The handler runs only when the comparison asks for notification and a handler is bound.
    if (c.Notify && OnPrgCfgChanged)
        OnPrgCfgChanged(this);
    return c;
}

TDriverVersionFn TProgCfg::DriverVersion() const
{
    // Without a protocol selector the dialog gets an empty function.
    if (!ProtSel)
        return {};
    TProtSel* sel = ProtSel;
    // The lambda keeps the raw pointer, so it is usable only while that TProtSel lives.
    return [sel](TProt prot) -> QString {
        const TTOProp* prop = nullptr;
        switch (prot) {
        case prANSI: prop = sel->Ansi(); break;
        case prZelk: prop = sel->Zelk(); break;
        case prIP: prop = sel->Ip(); break;
        case prCAN: prop = sel->Can(); break;
        case prPBS: prop = sel->PBS(); break;
        // Protocols without a case here, prIBS among them, get an empty version.
        default: break;
        }
        return prop ? prop->GetVersion() : QString();
    };
}

void TProgCfg::Execute()
{
    // Without a dialog, Execute does nothing.
    if (!optionDlg_)
        return;
    optionDlg_->SetDriverVersion(DriverVersion());
    TOptValues v = OptValues();
    // The dialog edits a copy; the values are taken over only when it returns true, so a cancel
    // leaves the configuration unchanged.
    if (optionDlg_->RunOptions(v))
        TakeOver(v);
}
