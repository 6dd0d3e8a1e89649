/*
 * Keeps the environment handed to each Quintel window: the tools and the open-window table, plus
 * the program name and version once the texts arrive.
 */
#include "mainwin/quintel_kind.h"

#include "config/prog_cfg.h"
#include "quintel/cp_window.h"

TQuintelKind::TQuintelKind(const TWindowTools& Tools)
{
    // Assigns only the TWindowTools base part of env_, leaving its other fields as they are.
    static_cast<TWindowTools&>(env_) = Tools;
    env_.Windows = &windows_;
}

// The table frees the windows still open.
TQuintelKind::~TQuintelKind() = default;

void TQuintelKind::TextsChanged(const TVortalinText&, const TProgCfg& Cfg)
{
    env_.AppName = Cfg.AppName;
    env_.VersionText = Cfg.VersionText;
}

QWidget* TQuintelKind::Show(int Inv, int Lng, const QString&)
{
    return ShowQuintelWindow(env_, Inv, Lng);
}

void TQuintelKind::ProjectChanged(TPrjChanges Chg)
{
    if (!(Chg & pcInvName))
        return;
    // Entries for windows already closed are null and are skipped.
    for (const QPointer<TfrmCpWindow>& w : windows_)
        if (w)
            w->UpdateCaption();
}
