/*
 * Helpers shared by the tests: scratch folders, running external tools with a timeout, finding the
 * built programs, comparing images pixel by pixel, catching KelvaraError messages, reproducible
 * random pictures, waiting on the event loop, optional screenshots and switching locales. Locale
 * helpers first make a missing locale available through LOCPATH, then set it for the C library
 * and, where needed, for Qt.
 */
#include "test_support.h"

#include "platform/error.h"
#include "platform/ui/screenshot.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>

namespace test {

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + QStringLiteral("/kelvara-scratch-XXXXXX"))
{
    // A folder that cannot be made fails the test but still leaves the object constructed.
    EXPECT_TRUE(dir_.isValid());
}

ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    // Merged channels put stderr into `output` along with stdout.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolResult result;
    // A program that never starts returns the result untouched, with no output.
    if (!process.waitForStarted(10000))
        return result;
    // On timeout the process is killed and reaped so it does not outlive the test; its output is
    // kept, but the exit code is not set.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.output = process.readAll();
        return result;
    }
    result.output = process.readAll();
    // A crash or a kill gives -1, so it cannot pass for a normal exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

bool runFfmpeg(const QStringList& arguments)
{
    // Only errors are printed, and -y lets ffmpeg overwrite existing outputs without asking.
    const ToolResult result = runTool(QStringLiteral("ffmpeg"),
                                      QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    EXPECT_EQ(result.exitCode, 0) << "ffmpeg " << arguments.join(' ').toStdString() << "\n"
                                  << result.output.toStdString();
    return result.exitCode == 0;
}

namespace {

QString builtProgram(const QString& name)
{
    // KELVARA_BINARY_DIR wins; otherwise the programs are looked up in a bin folder beside the
    // test program's own folder.
    const QByteArray binaryDir = qgetenv("KELVARA_BINARY_DIR");
    if (!binaryDir.isEmpty())
        return QString::fromLocal8Bit(binaryDir) + QStringLiteral("/bin/") + name;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/") + name;
}

} // namespace

QString cliPath()
{
    return builtProgram(QStringLiteral("kelvara-cli"));
}

QString programPath()
{
    return builtProgram(QStringLiteral("kelvara"));
}

QString imageDifference(const QImage& expected, const QImage& actual)
{
    if (expected.size() != actual.size())
        return QStringLiteral("size %1x%2 expected, got %3x%4")
            .arg(expected.width()).arg(expected.height()).arg(actual.width()).arg(actual.height());
    // Both images are compared as RGB32 with alpha masked off, so only the colour counts. The
    // first differing pixel is reported, for example "pixel (3, 0): expected #ff0000, got
    // #fe0000", and an empty string means equal.
    const QImage a = expected.convertToFormat(QImage::Format_RGB32);
    const QImage b = actual.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if ((rowA[x] & 0xffffff) != (rowB[x] & 0xffffff))
                return QStringLiteral("pixel (%1, %2): expected #%3, got #%4")
                    .arg(x).arg(y)
                    .arg(rowA[x] & 0xffffff, 6, 16, QLatin1Char('0'))
                    .arg(rowB[x] & 0xffffff, 6, 16, QLatin1Char('0'));
        }
    }
    return {};
}

QString errorOf(const std::function<void()>& action)
{
    // Only KelvaraError is caught; an action that throws nothing gives an empty string, and other
    // exceptions pass through.
    try {
        action();
    } catch (const KelvaraError& error) {
        return error.message();
    }
    return {};
}

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, just as an empty file does.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CurrentFolder::CurrentFolder(const QString& folder) : previous_(QDir::currentPath())
{
    QDir::setCurrent(folder);
}

CurrentFolder::~CurrentFolder() { QDir::setCurrent(previous_); }

QImage patternImage(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB888);
    // The same seed always gives the same bytes, so two calls with equal arguments make equal
    // pictures.
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width * 3; ++x)
            row[x] = static_cast<uchar>(random.bounded(256));
    }
    return image;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    // The timer wakes the event loop every 10 ms, so the waiting processEvents returns and `done`
    // is checked again even when no other event arrives.
    QTimer wake;
    wake.start(10);
    while (!done()) {
        // One last check after the deadline lets a condition met at the very end still count.
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QString screenshotFolder()
{
    // By now GoogleTest has taken its own flags out of the arguments.
    QCommandLineParser parser;
    parser.addOption(ScreenshotOption());
    parser.parse(QCoreApplication::arguments());
    return parser.value(ScreenshotOption());
}

void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = screenshotFolder();
    // Without the screenshot option nothing is saved.
    if (folder.isEmpty())
        return;
    EXPECT_EQ(errorOf([&] { SaveScreenshot(widget, QDir(folder).filePath(name)); }), QString());
}

bool MakeLocaleAvailable(const QByteArray& name)
{
    const auto available = [&name] {
        // newlocale probes without changing the process's current locale.
        const locale_t probe = ::newlocale(LC_ALL_MASK, name.constData(), locale_t(0));
        if (probe != locale_t(0))
            ::freelocale(probe);
        return probe != locale_t(0);
    };
    if (available())
        return true;
    // A running process does not see locales added to the system's archive
    // after it started; one generated into a folder of its own is found
    // through LOCPATH, which the C library reads on every call and which the
    // programs a test starts inherit.
    static QTemporaryDir folder;
    const QList<QByteArray> parts = name.split('.');   // "de_DE.UTF-8": source and charmap
    const QString target = folder.filePath(QString::fromLatin1(name));
    // The result of localedef is not checked; availability is probed again below instead.
    runTool(QStringLiteral("localedef"),
            {"-i", QString::fromLatin1(parts.first()), "-f", QString::fromLatin1(parts.value(1, "UTF-8")), target});
    qputenv("LOCPATH", QFile::encodeName(folder.path()));
    return available();
}

bool RunUnderLocale(const QByteArray& name)
{
    if (!MakeLocaleAvailable(name))
        return false;
    // LC_ALL is set in the environment too, so programs started by the tests run under the same
    // locale.
    qputenv("LC_ALL", name);
    return std::setlocale(LC_ALL, name.constData()) != nullptr;
}

DecimalCommaLocale::DecimalCommaLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr))
{
    static const char* const kName = "de_DE.UTF-8";
    // `ok_` tells whether the C numeric locale switched; Qt's default locale is set either way.
    ok_ = MakeLocaleAvailable(kName) && std::setlocale(LC_NUMERIC, kName) != nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    // Both the Qt default locale and the C numeric locale go back to the values kept at
    // construction.
    QLocale::setDefault(previousQt_);
    std::setlocale(LC_NUMERIC, previous_.constData());
}

} // namespace test
