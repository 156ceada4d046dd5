#pragma once
// Helpers for tests: scratch folders, running the fixture tools (ffmpeg,
// dvdauthor, ...), comparing pictures with a useful failure message, waiting
// for the event loop, and screenshots for a person to look at.
#include <QImage>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

class QWidget;

namespace test {

// A scratch folder removed at the end of the test.
class ScratchDir {
public:
    ScratchDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

struct ToolResult {
    int exitCode = -1;
    QByteArray output; // stdout and stderr together
};

// Runs a program to completion (at most timeoutMs) and returns its exit code
// and output. A program that cannot start gives exitCode -1.
ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs = 120000);

// Runs the ffmpeg tool quietly with -y and fails the current test on error.
// Returns true on success.
bool runFfmpeg(const QStringList& arguments);

// Where kelvara-cli and kelvara live in the build tree (the tests run from
// the build).
QString cliPath();
QString programPath();

// Describes the first differing pixel of two pictures, or empty when equal in
// size and RGB content; use as EXPECT_EQ(test::imageDifference(a, b), "").
QString imageDifference(const QImage& expected, const QImage& actual);

// The message of the KelvaraError that action raises, or empty when it
// raises none.
QString errorOf(const std::function<void()>& action);

// The whole content of a file, or empty when it cannot be read.
QByteArray fileContent(const QString& path);

// The current folder for the object's lifetime: the folder a program was
// launched from, which nothing may write into.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString previous_;
};

// A picture of the given size filled with a deterministic pattern (seeded).
QImage patternImage(int width, int height, quint32 seed = 1);

// Lets events run until `done` holds or `timeout` has passed, and says
// whether it holds. Waits in the event loop rather than sleeping: it wakes
// for every event, and every few milliseconds for a condition that another
// thread changes without posting one.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// The folder this test program was given as `--screenshot DIR`; empty when
// it was not, and then screenshot tests skip themselves.
QString screenshotFolder();

// Saves a picture of the widget as DIR/name when the program was given a
// folder (see SaveScreenshot); does nothing otherwise.
void saveScreenshot(QWidget& widget, const QString& name);

// Makes the C library locale `name` ("de_DE.UTF-8") available to this
// process and to the programs its tests start: when the system lacks it,
// it is generated with localedef into a private folder that LOCPATH then
// names. Says whether the locale is available.
bool MakeLocaleAvailable(const QByteArray& name);

// Runs the rest of this test program under the locale `name` (made
// available as above): LC_ALL in the environment, so the programs the tests
// start inherit it, and in this process. Called by the test main when
// KELVARA_TEST_LOCALE names a locale. False when it cannot be had.
bool RunUnderLocale(const QByteArray& name);

// Switches the C library's number formatting to a decimal-comma locale
// (de_DE.UTF-8, generated with localedef when the system lacks it) for the
// object's lifetime, and Qt's default locale to German: widgets made while
// it lives read and show numbers as a German desktop does. ok() says whether
// the C library's switch took place.
class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    bool ok() const { return ok_; }

private:
    QByteArray previous_;
    QLocale previousQt_;
    bool ok_ = false;
};

} // namespace test
