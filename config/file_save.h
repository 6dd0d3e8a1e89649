#pragma once

// The save helper lives in platform/, where the settings store uses it too.
#include "platform/file_save.h"
