#pragma once
// Temporaries: files the program writes under a temporary name beside the
// user's file and renames into place when complete. Each one is listed while
// it exists, so that nothing of it outlives the program:
//  - a signal that ends the program (SIGINT, SIGTERM, SIGHUP) removes them
//    before the program goes (InstallTemporaryRemovalOnSignals);
//  - after a kill or a power cut, the next start removes what the dead
//    process left (RemoveStaleTemporaries), except recordings, which cannot
//    be made again and are offered back instead (LostRecordings).
//
// The list is kept twice. In memory, as a fixed table of C strings made
// before they are listed, which a signal handler can walk; changes happen
// with the ending signals blocked in the changing thread, and a handler
// running in another thread waits for a change under way to end. On disk, as
// a journal per process in the state folder ($XDG_STATE_HOME, else
// ~/.local/state, then "kelvara"), appended to and flushed as entries come
// and go. The journal is locked (flock) for the process's life, so the next
// start tells a dead process's journal from a live one by the lock, not by a
// process number that may since have been given to another program.
//
// Thread-safe: temporaries may be listed from any thread.
#include <QString>
#include <csignal>
#include <memory>
#include <vector>

enum class TemporaryKind {
    Scratch,     // removed on a signal and by the next start
    Recording,   // kept on a signal and after a kill: offered back at the next start
};

// While alive, `temporaryPath` is listed as this process's temporary. The
// destructor unlists it; it deletes no file. Move-only. The temporary lies in
// the final file's folder under a name made from the final name (".a.bmp.x7",
// "~AviTemp_a.avi"): the next start removes nothing else a journal names.
// List it before the file is made, so that no moment leaves it unknown.
class TemporaryFileEntry {
public:
    TemporaryFileEntry();
    TemporaryFileEntry(const QString& temporaryPath, const QString& finalPath, TemporaryKind kind);
    ~TemporaryFileEntry();
    TemporaryFileEntry(TemporaryFileEntry&& other) noexcept;
    TemporaryFileEntry& operator=(TemporaryFileEntry&& other) noexcept;
    TemporaryFileEntry(const TemporaryFileEntry&) = delete;
    TemporaryFileEntry& operator=(const TemporaryFileEntry&) = delete;

    // Unlists it now (after the rename that published the file, or once the
    // file is removed).
    void release();

private:
    struct Listing;
    std::unique_ptr<Listing> listing_;
};

// Held while a temporary is created and listed, or published (renamed into
// place) and unlisted, so that an ending signal never finds the file and the
// list out of step: it blocks the ending signals in this thread, and a
// handler in another thread waits until the change is over. Once a signal is
// ending the process, a new change waits for the end instead (what it would
// make or publish would only be removed again); should the process live on
// after all, allowed() is false after some seconds: make or publish nothing.
class TemporaryChange {
public:
    TemporaryChange();
    ~TemporaryChange();
    TemporaryChange(const TemporaryChange&) = delete;
    TemporaryChange& operator=(const TemporaryChange&) = delete;
    bool allowed() const { return allowed_; }

private:
    bool allowed_ = false;
    sigset_t savedMask_{};   // the thread's signal mask before
};

// The folder of the journals: $XDG_STATE_HOME/kelvara, else ~/.local/state/kelvara.
QString TemporaryJournalFolder();

// For a program that ends on SIGINT, SIGTERM and SIGHUP: on each of them,
// removes this process's scratch temporaries, then ends by the signal itself
// (default action, raised again), so the caller sees 128 + the signal. A
// signal ignored when this is called (nohup) stays ignored.
void InstallTemporaryRemovalOnSignals();

// Removes this process's scratch temporaries (and its journal when nothing is
// left in it); from then on no temporary is made or published (see
// TemporaryChange). Async-signal-safe: only for a signal handler of the
// program's own that ends the process right after; a program that means to
// live on stops its jobs instead, whose temporaries go with them.
void RemoveTemporariesOnSignal() noexcept;

// Removes the scratch temporaries listed in the journals of dead processes
// (not locked by any) and the journals left with nothing in them. A journal
// that lists recordings stays for LostRecordings. Returns the files removed.
QStringList RemoveStaleTemporaries(const QString& folder = TemporaryJournalFolder());

// A recording a dead process left under its temporary name.
struct LostRecording {
    QString temporaryPath;
    QString finalPath;   // where it was to go
};

struct DeadJournal;

// The recordings dead processes left. While this object lives, their journals
// stay locked, so no other start offers the same recordings at the same time.
class LostRecordings {
public:
    explicit LostRecordings(const QString& folder = TemporaryJournalFolder());
    ~LostRecordings();   // removes the journals whose every recording was settled
    LostRecordings(const LostRecordings&) = delete;
    LostRecordings& operator=(const LostRecordings&) = delete;

    // Those whose temporary file still exists.
    const std::vector<LostRecording>& recordings() const { return recordings_; }
    // The recording was kept elsewhere or deleted: its journal may go.
    void settle(const LostRecording& recording);

private:
    std::vector<std::unique_ptr<DeadJournal>> journals_;
    std::vector<LostRecording> recordings_;
};
