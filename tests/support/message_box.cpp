// Windows whose tools name no message box show the real message dialog, as
// in both programs, and tests answer it as a user would.
#include "dialogs/message_dlg.h"

namespace {

[[maybe_unused]] const bool installed = [] {
    InstallUserMessageDlg();
    return true;
}();

} // namespace
