// The main window: project events and settings changes.
#include "mainwin/fmain.h"
#include "mainwin/fmain_helpers.h"

#include "comm/prot_sel.h"
#include "comm/scheduler.h"
#include "config/prog_cfg.h"
#include "dialogs/qt_translations.h"
#include "mainwin/editor_windows.h"
#include "mainwin/fbs_comm.h"
#include "project/prj_paths.h"

using namespace fmain_detail;

// ------------------------------------------------------------------ project events

QString TFMain::PrjCaption() const
{
    // The caption's name part is the project's default name while no file is bound, otherwise the
    // file's base name, after the application name and " - ".
    const QString name = project_->FileName.isEmpty() ? project_->DefPrjName() : PrjBaseName(project_->FileName);
    return progCfg_->AppName + QStringLiteral(" - ") + name;
}

// Only adding or removing an inverter rebuilds the protocol routing; the scheduler is stopped and
// detached first so it never polls a selector whose protocols are being reassigned, and it is
// attached and activated again only after every slot's handler has run.
void TFMain::PrjDataInvListChanged(QObject*, TPrjChanges PrjChg)
{
    if (PrjChg & (pcInvAdded | pcInvRemoved)) {
        scheduler_->SetActive(false);
        scheduler_->Detach();
        for (int a = 0; a < kPrjInvCount; ++a) {
            const TPrjInvRec* inv = project_->GetInv(a);
            // Every address is set, and an address with no inverter is set to prOffline, so an
            // address that was removed does not keep its old driver.
            ProtSel->SetProtocol(a, inv ? inv->Prot : prOffline);
        }
        for (int s = 0; s < TScheduler::SlotCount; ++s)
            if (TSchItem* item = scheduler_->GetItem(s); item && item->OnInvListChanged) {
                // The slot's handler is called through a copy, so reassigning the item's member
                // during the call does not destroy the function that is running.
                const auto f = item->OnInvListChanged;
                f();
            }
        scheduler_->Attach(ProtSel);
        scheduler_->SetActive(true);
    }
    // A file being read is named only once it has loaded.
    if ((PrjChg & pcGeneral) && !prjLoading_)
        setWindowTitle(PrjCaption());
    // Every window kind hears of every change, whatever its flags, and filters them itself.
    forEachKind([PrjChg](IWindowKind& k) { k.ProjectChanged(PrjChg); });
    // Skipped unless the fieldbus object exists and its logic is registered.
    if ((PrjChg & pcInvName) && FbsComm && FbsComm->Logic().Registered())
        FbsComm->Logic().InvListChanged();  // its caption names the inverter
}

void TFMain::PrjDataInvProtChanged(QObject*, int InvAdr, TProt pr)
{
    // A single inverter's new protocol goes straight to the selector, with no scheduler restart.
    ProtSel->SetProtocol(InvAdr, pr);
}

void TFMain::PrjDataInvStateChanged(QObject*, int InvAdr, int NewState)
{
    forEachKind([InvAdr, NewState](IWindowKind& k) { k.InvStateChanged(InvAdr, NewState); });
}

void TFMain::ProgCfgChanged(TProgCfg* Cfg)
{
    // Runs at start-up through loadSettings and again on each settings change; the order is
    // translations, window kinds, lists, editors, then drivers.
    const TProgCfg& c = *Cfg;
    // Qt's own texts (file dialogs, standard buttons) in the program's
    // language, from the start on and as soon as the setting changes.
    InstallQtTranslations(c.ProgLng);
    forEachKind([&c](IWindowKind& k) { k.SettingsChanged(c); });
    listSettingsChanged(c);
    if (Editors)
        Editors->SettingsChanged(c);

    // The drivers, one at a time; a driver is touched only when one of its
    // settings differs. An open one is closed, set and opened again; a
    // closed one is set and the selector opens what addresses use.
    auto apply = [this](TTOProp* prop, bool differs, const std::function<void()>& set) {
        // Nothing is touched when no compared setting differs, so an unchanged driver keeps its
        // connection.
        if (!differs)
            return;
        if (prop->IsOpen()) {
            prop->Close();
            set();
            prop->Open();
        } else {
            set();
            // Only after a closed driver is set, so the selector can open it for the addresses
            // that use it.
            ProtSel->UpdateDrivers();
        }
    };
    TAnsiProp* din = ProtSel->Ansi();
    // The modem command is compared trimmed, so a command that differs only by surrounding spaces
    // counts as unchanged.
    apply(din,
          din->GetComport() != c.Din.Comport || din->GetBaudrate() != c.Din.Baudrate ||
              din->GetSendSlow() != c.Din.SendSingle || din->GetTimeOut() != c.Din.TimeOut ||
              din->GetModemCmd() != c.Din.ModemCmd.trimmed(),
          [&] {
              din->SetComport(c.Din.Comport);
              din->SetBaudrate(c.Din.Baudrate);
              din->SetSendSlow(c.Din.SendSingle);
              din->SetTimeOut(c.Din.TimeOut);
              din->SetModemCmd(c.Din.ModemCmd);
          });
    TSerialProp* zelk = ProtSel->Zelk();
    apply(zelk,
          zelk->GetComport() != c.Zelk.Comport || zelk->GetBaudrate() != c.Zelk.Baudrate ||
              zelk->GetTimeOut() != c.Zelk.TimeOut || zelk->GetSendSlow() != c.Zelk.SendSingle,
          [&] {
              zelk->SetComport(c.Zelk.Comport);
              zelk->SetBaudrate(c.Zelk.Baudrate);
              zelk->SetTimeOut(c.Zelk.TimeOut);
              zelk->SetSendSlow(c.Zelk.SendSingle);
          });
    TIPProp* ip = ProtSel->Ip();
    apply(ip,
          ip->GetIpAddress() != c.Ip.Host || ip->GetIpPort() != c.Ip.Port || ip->GetUDP() != c.Ip.UDP ||
              ip->GetTimeOut() != c.Ip.TimeOut,
          [&] {
              ip->SetIpAddress(c.Ip.Host);
              ip->SetIpPort(c.Ip.Port);
              ip->SetUDP(c.Ip.UDP);
              ip->SetTimeOut(c.Ip.TimeOut);
          });
    TCanProp* can = ProtSel->Can();
    // The CAN rate is held as an enum and the setting as an int, so both sides of the comparison
    // are converted to int.
    apply(can,
          can->GetCardID() != c.Can.CardId || int(can->GetBaudRate()) != c.Can.Baudrate ||
              can->GetTimeOut() != c.Can.TimeOut || can->GetWaitTout() != c.Can.WaitTOut,
          [&] {
              can->SetCardID(c.Can.CardId);
              can->SetBaudRate(TCanBaudRate(c.Can.Baudrate));
              can->SetTimeOut(c.Can.TimeOut);
              can->SetWaitTout(c.Can.WaitTOut);
          });
    TPbsProp* pbs = ProtSel->PBS();
    apply(pbs,
          int(pbs->GetBaudRate()) != c.Pbs.Baudrate || pbs->GetTimeOut() != c.Pbs.TimeOut ||
              int(pbs->GetMasteraddr()) != (c.Pbs.Masteraddress & 0xFF),
          [&] {
              pbs->SetBaudRate(TPbsBaudRate(c.Pbs.Baudrate));
              pbs->SetTimeOut(c.Pbs.TimeOut);
              pbs->SetMasteraddr(uint8_t(c.Pbs.Masteraddress));
          });
}
