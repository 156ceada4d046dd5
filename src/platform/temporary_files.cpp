#include "platform/temporary_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The in-memory list is process-wide by necessity: a signal handler can reach
// nothing else. Each slot holds a C string made before it is listed: the kind
// ('S' or 'R') and then the temporary's path.
constexpr int kSlots = 1024;
std::atomic<const char*> gSlots[kSlots];
std::atomic<int> gChanging{0};        // changes of the list under way (signals blocked in their thread)
std::atomic<bool> gEnding{false};     // a signal is ending the process: no new temporaries
std::atomic<bool> gRemoved{false};    // the signal's removal is done
thread_local int tChangeDepth = 0;    // changes of this thread under way, one inside another
char gJournalPath[PATH_MAX];          // this process's journal, once named
std::atomic<bool> gJournalNamed{false};

constexpr char kScratch = 'S', kRecording = 'R';

sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, signal);
    return set;
}

// Waits up to about ten seconds for `done`, a millisecond at a time
// (async-signal-safe).
template <typename Done>
void waitBriefly(Done done)
{
    const timespec millisecond{0, 1'000'000};
    for (int n = 0; n < 10'000 && !done(); ++n)
        ::nanosleep(&millisecond, nullptr);
}

QByteArray encodedPath(const QString& path) { return QFile::encodeName(path).toPercentEncoding("/"); }
QString decodedPath(const QByteArray& text) { return QFile::decodeName(QByteArray::fromPercentEncoding(text)); }

int writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    for (qsizetype left = bytes.size(); left > 0;) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return -1;
        data += written;
        left -= written;
    }
    return 0;
}

// Records: "+ S <temporary> <final>\n" when listed, "- <temporary>\n" when unlisted.
QByteArray addedRecord(const QByteArray& temporary, const QString& finalPath, char kind)
{
    return QByteArray("+ ") + kind + ' ' + temporary + ' ' + encodedPath(finalPath) + '\n';
}

QByteArray removedRecord(const QByteArray& temporary) { return "- " + temporary + '\n'; }

// This process's journal, made at its first entry and locked until the
// process ends. Removed at a normal exit when it lists nothing.
class OwnJournal {
public:
    static OwnJournal& instance()
    {
        static OwnJournal journal;
        return journal;
    }
    ~OwnJournal()
    {
        if (fd_ < 0)
            return;
        if (listed_ == 0)
            ::unlink(gJournalPath);
        ::close(fd_);
    }

    void added(const QByteArray& record)
    {
        const std::lock_guard lock(mutex_);
        ++listed_;
        // Flushed: after a power cut the next start must know of the file.
        if (ready() && writeAll(fd_, record) == 0)
            ::fdatasync(fd_);
    }

    void removed(const QByteArray& record)
    {
        const std::lock_guard lock(mutex_);
        --listed_;
        if (!ready())
            return;
        // Empty again: the journal starts over instead of growing for a long run.
        if (listed_ == 0)
            (void)::ftruncate(fd_, 0);
        else
            writeAll(fd_, record);
    }

private:
    OwnJournal() = default;

    bool ready()
    {
        if (fd_ < 0 && !failed_)
            failed_ = !create();
        return fd_ >= 0;
    }

    // Made under a name the sweep of another start leaves alone until it is
    // locked, then renamed: an unlocked journal is always a dead one.
    bool create()
    {
        const QString folder = TemporaryJournalFolder();
        if (!QDir().mkpath(folder))
            return false;
        const QString name = folder + QStringLiteral("/%1-%2.journal")
                                          .arg(::getpid())
                                          .arg(QRandomGenerator::global()->generate(), 0, 36);
        const QByteArray path = QFile::encodeName(name);
        const QByteArray making = path + ".new";
        if (path.size() >= PATH_MAX)
            return false;
        const int fd = ::open(making.constData(), O_CREAT | O_EXCL | O_RDWR | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(making.constData(), path.constData()) != 0) {
            ::unlink(making.constData());
            ::close(fd);
            return false;
        }
        // Its name, too, must survive a power cut.
        if (const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        std::memcpy(gJournalPath, path.constData(), size_t(path.size()) + 1);
        gJournalNamed.store(true);
        fd_ = fd;
        return true;
    }

    std::mutex mutex_;
    int fd_ = -1;
    bool failed_ = false;
    int listed_ = 0;
};

// One entry of a journal read back.
struct JournalEntry {
    QString temporaryPath;
    QString finalPath;
    bool recording = false;
};

// Replays a journal's records; a torn last record (no newline) is left out.
std::vector<JournalEntry> readJournal(int fd)
{
    QFile file;
    QByteArray text;
    // Far more than a process lists at once; a damaged journal is not read whole.
    constexpr qint64 kMostRead = qint64(64) << 20;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        text = file.read(kMostRead);
    std::map<QByteArray, JournalEntry> listed;
    std::vector<QByteArray> order;
    for (const QByteArray& line : text.split('\n').mid(0, text.count('\n'))) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 4 && fields[0] == "+" && (fields[1] == "S" || fields[1] == "R")) {
            listed[fields[2]] = {decodedPath(fields[2]), decodedPath(fields[3]), fields[1] == "R"};
            order.push_back(fields[2]);
        } else if (fields.size() == 2 && fields[0] == "-") {
            listed.erase(fields[1]);
        }
    }
    std::vector<JournalEntry> entries;
    for (const QByteArray& key : order)
        if (const auto found = listed.find(key); found != listed.end()) {
            entries.push_back(found->second);
            listed.erase(found);
        }
    return entries;
}

// Whether the entry names what the program makes: a regular file in the
// final file's folder under a name made from the final name. A journal is
// only a file in the user's folder; it must never be a way to delete
// anything else.
bool isOwnTemporary(const JournalEntry& entry)
{
    const QFileInfo temporary(entry.temporaryPath), final(entry.finalPath);
    if (!temporary.isAbsolute() || !final.isAbsolute() || temporary.absolutePath() != final.absolutePath()
        || temporary.fileName() == final.fileName() || !temporary.fileName().contains(final.fileName()))
        return false;
    struct stat status {};
    return ::lstat(QFile::encodeName(entry.temporaryPath).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// A journal still being made (".journal.new") is not yet locked: it is left
// alone, and holds nothing.
bool isJournalName(const QString& name) { return name.endsWith(QLatin1String(".journal")); }

} // namespace

// A dead process's journal, locked while it is open.
struct DeadJournal {
    QByteArray path;
    int fd = -1;
    std::vector<JournalEntry> entries;
    int unsettled = 0;

    ~DeadJournal()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Opens and locks it; false when a live process holds it.
    bool open(const QString& name)
    {
        path = QFile::encodeName(name);
        fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            return false;
        entries = readJournal(fd);
        return true;
    }

    QStringList removeScratch() const
    {
        QStringList removed;
        for (const JournalEntry& entry : entries)
            if (!entry.recording && isOwnTemporary(entry)
                && ::unlink(QFile::encodeName(entry.temporaryPath).constData()) == 0)
                removed << entry.temporaryPath;
        return removed;
    }

    std::vector<JournalEntry> recordings() const
    {
        std::vector<JournalEntry> found;
        for (const JournalEntry& entry : entries)
            if (entry.recording && isOwnTemporary(entry))
                found.push_back(entry);
        return found;
    }

    // Removed while still locked, so no other start reads it again.
    void remove() const { ::unlink(path.constData()); }
};

struct TemporaryFileEntry::Listing {
    std::unique_ptr<char[]> text;   // kind, then the path: what the slot points to
    QByteArray encoded;             // the path as the journal writes it
    int slot = -1;
};

TemporaryFileEntry::TemporaryFileEntry(const QString& temporaryPath, const QString& finalPath, TemporaryKind kind)
{
    const QString absolute = QFileInfo(temporaryPath).absoluteFilePath();
    const QByteArray path = QFile::encodeName(absolute);
    const char kindCode = kind == TemporaryKind::Recording ? kRecording : kScratch;
    auto listing = std::make_unique<Listing>();
    listing->text = std::make_unique<char[]>(size_t(path.size()) + 2);
    listing->text[0] = kindCode;
    std::memcpy(listing->text.get() + 1, path.constData(), size_t(path.size()) + 1);
    listing->encoded = encodedPath(absolute);

    const TemporaryChange change;
    if (!change.allowed())
        return;   // the process is ending: nothing is listed any more
    for (int slot = 0; slot < kSlots && listing->slot < 0; ++slot) {
        const char* expected = nullptr;
        if (gSlots[slot].compare_exchange_strong(expected, listing->text.get()))
            listing->slot = slot;
    }
    OwnJournal::instance().added(addedRecord(listing->encoded, QFileInfo(finalPath).absoluteFilePath(), kindCode));
    listing_ = std::move(listing);
}

TemporaryFileEntry::TemporaryFileEntry() = default;

TemporaryFileEntry::~TemporaryFileEntry() { release(); }

TemporaryFileEntry::TemporaryFileEntry(TemporaryFileEntry&& other) noexcept = default;

TemporaryFileEntry& TemporaryFileEntry::operator=(TemporaryFileEntry&& other) noexcept
{
    if (this != &other) {
        release();
        listing_ = std::move(other.listing_);
    }
    return *this;
}

void TemporaryFileEntry::release()
{
    if (!listing_)
        return;
    const TemporaryChange change;
    if (!change.allowed()) {
        // A handler is walking the list: its strings must outlive the process.
        (void)listing_.release();
        return;
    }
    if (listing_->slot >= 0)
        gSlots[listing_->slot].store(nullptr);
    OwnJournal::instance().removed(removedRecord(listing_->encoded));
    listing_.reset();
}

TemporaryChange::TemporaryChange()
{
    const sigset_t ending = endingSignals();
    pthread_sigmask(SIG_BLOCK, &ending, &savedMask_);
    // Within a change of this thread's already: counted there, and a handler
    // is waiting for it to end, so it goes on.
    if (tChangeDepth > 0) {
        ++tChangeDepth;
        allowed_ = true;
        return;
    }
    gChanging.fetch_add(1);
    if (!gEnding.load()) {
        ++tChangeDepth;
        allowed_ = true;
        return;
    }
    // A signal in another thread is ending the process: wait for the end
    // rather than make the handler wait for this change.
    gChanging.fetch_sub(1);
    waitBriefly([] { return false; });
}

TemporaryChange::~TemporaryChange()
{
    if (allowed_ && --tChangeDepth == 0)
        gChanging.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
}

QString TemporaryJournalFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/kelvara");
}

void RemoveTemporariesOnSignal() noexcept
{
    if (gEnding.exchange(true)) {
        // Another thread's signal is already at it.
        waitBriefly([] { return gRemoved.load(); });
        return;
    }
    waitBriefly([] { return gChanging.load() == 0; });
    bool recordings = false;
    for (std::atomic<const char*>& slot : gSlots) {
        const char* text = slot.load();
        if (!text)
            continue;
        if (text[0] == kRecording)
            recordings = true;
        else
            ::unlink(text + 1);
    }
    // A recording stays listed for the next start, which offers it back.
    if (!recordings && gJournalNamed.load())
        ::unlink(gJournalPath);
    gRemoved.store(true);
}

namespace {

extern "C" void endOnSignal(int signal)
{
    RemoveTemporariesOnSignal();
    // Raised again with the default action: delivered when this returns,
    // it ends the process as the signal would have.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

} // namespace

void InstallTemporaryRemovalOnSignals()
{
    struct sigaction action {};
    action.sa_handler = endOnSignal;
    action.sa_mask = endingSignals();   // one ending signal at a time
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

QStringList RemoveStaleTemporaries(const QString& folder)
{
    QStringList removed;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!isJournalName(name))
            continue;
        DeadJournal journal;
        if (!journal.open(dir.filePath(name)))
            continue;
        removed << journal.removeScratch();
        if (journal.recordings().empty())
            journal.remove();
    }
    return removed;
}

LostRecordings::LostRecordings(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!isJournalName(name))
            continue;
        auto journal = std::make_unique<DeadJournal>();
        if (!journal->open(dir.filePath(name)))
            continue;
        const std::vector<JournalEntry> found = journal->recordings();
        if (found.empty())
            continue;
        journal->unsettled = int(found.size());
        for (const JournalEntry& entry : found)
            recordings_.push_back({entry.temporaryPath, entry.finalPath});
        journals_.push_back(std::move(journal));
    }
}

LostRecordings::~LostRecordings()
{
    for (const std::unique_ptr<DeadJournal>& journal : journals_) {
        if (journal->unsettled > 0)
            continue;
        journal->removeScratch();
        journal->remove();
    }
}

void LostRecordings::settle(const LostRecording& recording)
{
    for (const std::unique_ptr<DeadJournal>& journal : journals_)
        for (const JournalEntry& entry : journal->entries)
            if (entry.recording && entry.temporaryPath == recording.temporaryPath) {
                --journal->unsettled;
                return;
            }
}
