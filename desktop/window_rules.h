#pragma once

// The rules every window of a program follows, installed once by each
// program's entry before its first window: window layouts are measured for
// narrower fonts, so texts grow their controls (text_fit.h); a closing
// dialog hands the keyboard back to the window the user works in
// (window_activate.h); Alt with a letter no button has never types into a
// field (alt_letters.h).
void InstallWindowRules();
