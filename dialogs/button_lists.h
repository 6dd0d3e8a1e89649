#pragma once

#include <QStringList>

#include <array>

// The five ready-made button lists of the message dialog, filled by the
// main window at start-up: 1 OK; 2 Yes, No; 3 text (0,10), Cancel; 4 Yes,
// No, Cancel; 5 the three download-list build choices. Index 0 is list 1.
inline constexpr int kButtonListCount = 5;
using TButtonLists = std::array<QStringList, kButtonListCount>;

// List n (1..5) of Lists: empty without lists, for another n, or while the
// list is not filled yet.
inline QStringList ButtonListOf(const TButtonLists* Lists, int n)
{
    return Lists && n >= 1 && n <= kButtonListCount ? (*Lists)[size_t(n - 1)] : QStringList();
}
