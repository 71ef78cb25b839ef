#pragma once
// The single-instance guard: one copy per user login unless the command line's second argument
// asks for a further one. A per-user lock file held with flock stands for the named mutex.

#include <QString>

namespace Unit_Mutext {

// The mutex name; the lock file carries exactly this name.
inline constexpr char MutexName[] = "OXNET_SQL_Editor.exe";

enum class Decision { Run, Refuse };

// What creating the mutex gave: the handle (-1: none) and whether another copy held it already.
struct MutexHandle
{
    int handle = -1;
    bool existedBefore = false;
};

// Folder of the lock file: $XDG_RUNTIME_DIR, else a private (0700) folder per user under the
// temp folder. Empty when no safe folder is available.
QString lockDirectory();

// Creates (or opens) the mutex in `directory`: takes a shared lock that lasts until the handle is
// closed and reports whether some other holder existed. Two copies probing at the same moment are
// serialised by a gate lock, so they cannot both see a new mutex.
MutexHandle createMutex(const QString &directory);

// Closes a handle from createMutex; the mutex vanishes with its last holder.
void closeMutex(int handle);

// True when the second argument after the program path is present and not empty.
bool furtherCopyRequested(int argc, char **argv);

// Runs the guard once, before the application object exists: creates the mutex, keeps the
// handle for the life of the process, and says whether this start must be refused.
Decision initialization(int argc, char **argv);

// Shows the refusal banner, beeps, waits 5000 ms without handling input, runs finalization and
// returns the exit code (0). Creates its own application object; no main window ever exists.
int refuseStart(int &argc, char **argv);

// Closes the guard handle if one is held. Safe to call more than once; also runs at exit().
void finalization();

// The module's guard handle (-1: none).
int guardHandle();

} // namespace Unit_Mutext
