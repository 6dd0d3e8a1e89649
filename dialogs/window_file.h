#pragma once

#include <QString>

// Implemented by the windows whose file a project's saved layout records
// (scope, work list, download list): the main window asks the window object
// for the file it shows when it saves the layout. Empty: no file. A window
// read from a damaged file names that file, though it is not bound to it
// (its Save asks for a name).
class IWindowFileName {
public:
    virtual ~IWindowFileName() = default;
    virtual QString WindowFileName() const = 0;
};
