#pragma once

#include "dialogs/button_lists.h"

// The objects shared by every window of the main program. The main window
// sets them when it is created and clears them when it is destroyed. Only
// the main window, the program's window set and the kinds of windows read
// them here: they hand each window what it uses (dialogs/window_tools.h).
class TFMain;
class TProgCfg;
class TVortalinPrj;
class TVortalinText;
class TScheduler;
class TDragDrop;
class TVortalinClpBrd;
class TWrkLists;

extern TFMain* FMain;
extern TProgCfg* ProgCfg;
extern TVortalinPrj* Project;
extern TVortalinText* LangTexts;
extern TScheduler* Scheduler;
extern TDragDrop* DragDrop;
// The internal clipboard and the work-list manager.
extern TVortalinClpBrd* ClpBrd;
extern TWrkLists* WrkLists;

// The message dialog's button lists (dialogs/button_lists.h).
extern TButtonLists ButtonLists;
// List n (1..5).
inline const QStringList& ButtonList(int n) { return ButtonLists[size_t(n - 1)]; }
