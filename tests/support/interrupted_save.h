#pragma once

// A save of a file that ends at one of its steps, as when the program is
// killed there: the file gets a second name, so that the save writes into
// it (platform/file_save.h), and a child process saves and ends before
// `at`. The parent then sees what the interrupted save left.

#include "platform/file_save.h"

#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

namespace qeltest {

// True when the child ended at `at`.
inline bool InterruptSave(const QString& file, const QByteArray& bytes, TSaveStep at)
{
    const QByteArray name = QFile::encodeName(file);
    if (::link(name.constData(), (name + ".second-name").constData()) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        SetSaveStepHook([at](TSaveStep s) {
            if (s == at)
                ::_exit(7);
            return 0;
        });
        SaveFileAtomically(file, bytes);
        ::_exit(0);
    }
    int status = 0;
    const bool ended = pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 7;
    ::unlink((name + ".second-name").constData());
    return ended;
}

} // namespace qeltest
