#pragma once

#include "platform/io_codes.h"

#include <QString>

// Result codes of the configuration files besides 0 and the I/O codes.
constexpr int kErrNotCfgFile = -1010;    // not a configuration (or .add) file
constexpr int kErrOtherCfgFile = -1011;  // .add file of another configuration
constexpr int kErrCancelled = -1020;     // cancelled by the user

// The I/O code of a file that cannot be opened or created.
int IoOpenErrorCode(const QString& fileName, bool forWriting);
