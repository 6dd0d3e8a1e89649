#pragma once

// A main form for window tests: it passes what a window hands over or tells
// it to the test's receivers and places new windows below a given bar frame.

#include "dialogs/main_form.h"

#include <functional>

namespace qeltest {

class TFakeMainForm : public IMainForm {
public:
    std::function<void(PTOperatingFuncs)> OnSetPrgOpFuncs;
    std::function<void(TContextList*)> OnSetContextFuncs;
    std::function<void(TBarWindow, bool)> OnWindowShown;
    std::function<void(QObject*, int, const QString&)> OnPrjChgReq;
    QRect Bar;

    void SetPrgOpFuncs(PTOperatingFuncs Funcs) override
    {
        if (OnSetPrgOpFuncs)
            OnSetPrgOpFuncs(Funcs);
    }
    void SetContextFuncs(TContextList* List) override
    {
        if (OnSetContextFuncs)
            OnSetContextFuncs(List);
    }
    QRect BarFrame() const override { return Bar; }
    void WindowShown(TBarWindow Window, bool Shown) override
    {
        if (OnWindowShown)
            OnWindowShown(Window, Shown);
    }
    void PrjChgReq(QObject* Sender, int Chg, const QString& Data) override
    {
        if (OnPrjChgReq)
            OnPrjChgReq(Sender, Chg, Data);
    }
};

}  // namespace qeltest
