#pragma once

#include "mainwin/window_kinds.h"

struct TWindowTools;
class TFPrjExpl;
class TScheduler;

// The project explorer as the main window reaches it: created hidden (owned
// by Owner, the main window), shown from the menu entry and tool button,
// given texts, settings and the project events; its inverter is the current
// one of the menu commands. It edits with the program's value and set
// editors; closed, or asking for a linked file, it tells the main form.
class TPrjExplKind : public IPrjExplKind {
public:
    TPrjExplKind(QWidget* Owner, const TWindowTools& Tools);

    TFPrjExpl* Window() const { return w_; }

    QWidget* Show(int Inv, int Lng, const QString& FileName) override;
    void TextsChanged(const TVortalinText& Texts, const TProgCfg& Cfg) override;
    void SettingsChanged(const TProgCfg& Cfg) override;
    void ProjectChanged(TPrjChanges Chg) override;
    void InvStateChanged(int InvAdr, int NewState) override;
    int CurrentInv() const override;
    void RebuildTree() override;

private:
    // Handed to the explorer with the texts at start-up, when it takes its
    // scheduler slot.
    TVortalinPrj* project_;
    TScheduler* scheduler_;
    TFPrjExpl* w_;
};
