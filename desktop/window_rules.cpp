/*
 * Installs the text fit, keyboard return and Alt letter rules, in that order.
 */
#include "desktop/window_rules.h"

#include "desktop/alt_letters.h"
#include "desktop/text_fit.h"
#include "desktop/window_activate.h"

void InstallWindowRules()
{
    InstallTextFit();
    InstallKeyboardReturn();
    InstallAltLetters();
}
