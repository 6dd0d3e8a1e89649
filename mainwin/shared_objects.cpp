/*
 * Defines the program-wide shared objects; the pointers stay null until the main window sets them.
 */
#include "mainwin/shared_objects.h"

TFMain* FMain = nullptr;
TProgCfg* ProgCfg = nullptr;
TVortalinPrj* Project = nullptr;
TVortalinText* LangTexts = nullptr;
TScheduler* Scheduler = nullptr;
TDragDrop* DragDrop = nullptr;
TVortalinClpBrd* ClpBrd = nullptr;
TWrkLists* WrkLists = nullptr;
TButtonLists ButtonLists;
