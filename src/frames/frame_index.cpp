/*
 * Keeps a folder's frame list as an append-only text log: a header line, then "+number caption"
 * for each frame added and "-number" for each frame removed. FrameIndex either appends one record
 * per change or, with rewrite, replaces the whole file with one "+" record per frame.
 * ReadFrameIndex replays the records in order to rebuild the list. Lines that do not parse, or
 * that remove an unknown number, are skipped and counted as problems. Captions are UTF-8 with
 * backslash, line feed and carriage return escaped, so each record stays on one line.
 */
#include "frames/frame_index.h"

#include "platform/error.h"
#include "platform/replacing_file.h"

#include <QFile>
#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kHeader = QByteArrayLiteral("kelvara-frames 1\n");
// Ten thousand frames take well under a megabyte; anything far larger is not ours.
constexpr qint64 kMaxIndexBytes = qint64(64) << 20;

[[noreturn]] void raise(const QString& path, int error)
{
    throw KelvaraError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

// Only these three bytes change; a caption holding a line break is written with a backslash
// followed by n in its place.
QByteArray escaped(const QString& caption)
{
    QByteArray out;
    const QByteArray utf8 = caption.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// nullopt for a dangling or unknown escape.
std::optional<QString> unescaped(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash as the last byte has nothing to escape and makes the caption invalid.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    return QString::fromUtf8(out);
}

QByteArray addedRecord(const IndexedFrame& frame)
{
    // An empty caption still gets its space, as in "+7 " and a line feed, so apply can find where
    // the number ends.
    return '+' + QByteArray::number(frame.number) + ' ' + escaped(frame.caption) + '\n';
}

std::optional<int32_t> number(QByteArrayView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // A leading "+" is refused even though toInt would accept it. Negative numbers and empty text
    // also fail.
    return ok && value >= 0 && !text.startsWith('+') ? std::optional<int32_t>(value) : std::nullopt;
}

// Applies one complete record to `frames`; false when it makes no sense.
bool apply(QByteArrayView line, std::vector<IndexedFrame>& frames)
{
    if (line.startsWith('+')) {
        // The first space ends the number; the caption after it may hold further spaces.
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            return false;
        const auto added = number(line.sliced(1, space - 1));
        const auto caption = unescaped(line.sliced(space + 1));
        if (!added || !caption)
            return false;
        frames.push_back({*added, *caption});
        return true;
    }
    if (line.startsWith('-')) {
        const auto removed = number(line.sliced(1));
        // Only the first frame with that number is removed, so a duplicate "+" record leaves one
        // copy behind.
        const auto found = removed ? std::find_if(frames.begin(), frames.end(),
                                                  [&](const IndexedFrame& f) { return f.number == *removed; })
                                   : frames.end();
        if (found == frames.end())
            return false;
        frames.erase(found);
        return true;
    }
    // Any other line, including an empty one, counts as damaged.
    return false;
}

} // namespace

QString FrameIndex::fileName()
{
    return QStringLiteral(".kelvara.frames");
}

void FrameIndex::appendAdded(int32_t number, const QString& caption) const
{
    append(addedRecord({number, caption}));
}

void FrameIndex::appendRemoved(int32_t number) const
{
    append('-' + QByteArray::number(number) + '\n');
}

void FrameIndex::append(const QByteArray& record) const
{
    // An empty path turns writing off: both append and rewrite return without touching the disk.
    if (path_.isEmpty())
        return;
    // O_APPEND places every write at the current end of the file. The 0666 mode is still reduced
    // by the umask.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        raise(path_, errno);
    struct stat info {};
    // before is -1 when fstat fails; then no header is added and no truncation is tried.
    const off_t before = ::fstat(fd, &info) == 0 ? info.st_size : -1;
    // A new file starts with its header, in the same write as its first record.
    const QByteArray bytes = before == 0 ? kHeader + record : record;
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    // A short write that reports no error is treated as ENOSPC.
    const int writeError = written < 0 ? errno : (written != bytes.size() ? ENOSPC : 0);
    // A record cut short would swallow the next one: take it back. Should
    // that fail too, reading skips the damaged line and goes on.
    const bool cutShort = writeError != 0 && written > 0 && before >= 0;
    const bool takenBack = cutShort && ::ftruncate(fd, before) == 0;
    Q_UNUSED(takenBack);
    // A failed close is reported too, but a write error takes precedence in the message.
    const int closeError = ::close(fd) != 0 ? errno : 0;
    if (writeError != 0 || closeError != 0)
        raise(path_, writeError != 0 ? writeError : closeError);
}

void FrameIndex::rewrite(const std::vector<IndexedFrame>& frames) const
{
    if (path_.isEmpty())
        return;
    // The new file holds the header and only "+" records, so replaying it gives back exactly these
    // frames in this order.
    QByteArray bytes = kHeader;
    for (const IndexedFrame& frame : frames)
        bytes += addedRecord(frame);
    ReplacingFile file(path_);
    // The loop continues after partial writes and retries on EINTR. A write of zero bytes is
    // raised as ENOSPC.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(file.handle(), bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            raise(path_, written < 0 ? errno : ENOSPC);
        done += written;
    }
    file.commit();
}

IndexReading ReadFrameIndex(const QString& path)
{
    IndexReading reading;
    QFile file(path);
    // Each early return leaves frames empty and records one problem line.
    if (!file.exists()) {
        reading.problems << path + QStringLiteral(": the list of frames is missing");
        return reading;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        reading.problems << path + QStringLiteral(": ") + file.errorString();
        return reading;
    }
    if (file.size() > kMaxIndexBytes) {
        reading.problems << path + QStringLiteral(": too large for a list of frames");
        return reading;
    }
    const QByteArray content = file.readAll();
    if (!content.startsWith(kHeader)) {
        reading.problems << path + QStringLiteral(": not a list of frames");
        return reading;
    }
    // Everything after the last line feed was being written when the program died.
    const QByteArrayView records = QByteArrayView(content).sliced(kHeader.size());
    // complete is 0 when no line feed follows the header, so nothing is read. For records "A\nB",
    // complete is 2 and only A is applied.
    const qsizetype complete = records.lastIndexOf('\n') + 1;
    int damaged = 0;
    for (qsizetype start = 0; start < complete;) {
        // end is never -1 here, because start < complete and a line feed sits at complete - 1.
        const qsizetype end = records.indexOf('\n', start);
        if (!apply(records.sliced(start, end - start), reading.frames))
            ++damaged;
        start = end + 1;
    }
    if (damaged > 0)
        reading.problems << path + QStringLiteral(": %1 damaged line(s) skipped").arg(damaged);
    return reading;
}
