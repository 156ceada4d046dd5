/*
 * Turns developer command-line options into actions on the running program. ParseDebugHooks reads
 * them into a DebugHooks; RunDebugHooks then adds generated frames, selects a thumbnail, opens a
 * disc, switches a tab and schedules a screenshot. Screenshots and quitting go through single-shot
 * timers, so they run from the event loop once windows have shown. Windows are found by object
 * name among top-level widgets that are not popups; a per-use modal window is reached by
 * triggering its menu command. Each failure prints to stderr and exits with code 1.
 */
#include "app/debug_hooks.h"

#include "app/main_window.h"
#include "avi/avi_creator.h"
#include "frames/frame_store.h"
#include "platform/error.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/thumbnail_view.h"
#include "video/dvd_window.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <optional>

// A colourful test card with its number, like a frame grabbed from video.
QImage DemoFrame(int number)
{
    QImage picture(640, 360, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 640, 360);
    // The hue advances 47 degrees per frame and the end colour sits 120 degrees further on: frame
    // 2 runs from hue 94 to 214, and frame 8 wraps from 376 to 16.
    gradient.setColorAt(0, QColor::fromHsv((number * 47) % 360, 160, 230));
    gradient.setColorAt(1, QColor::fromHsv((number * 47 + 120) % 360, 200, 120));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(QPoint(320, 180), 120, 120);
    QFont font = painter.font();
    font.setPixelSize(120);
    font.setBold(true);
    painter.setFont(font);
    // The shown number counts from 1, so frame 0 reads 1.
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(number + 1));
    return picture;
}

QString DemoCaption(int number)
{
    // Five seconds per frame, zero-padded to two digits: frame 3 gives clip_avi_00-00-15-00.
    return QStringLiteral("clip_avi_00-00-%1-00").arg(number * 5, 2, 10, QLatin1Char('0'));
}

namespace {

// Returns nullopt when the option is absent, so callers can tell "not given" from 0; a negative or
// non-numeric value, such as --page -1, throws with the option and its text.
std::optional<int> wholeNumber(const QCommandLineParser& parser, const QString& name)
{
    if (!parser.isSet(name))
        return std::nullopt;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 0)
        throw KelvaraError(QStringLiteral("--%1: '%2' is not a whole number").arg(name, parser.value(name)));
    return value;
}

// The program's windows (menus are top-level widgets too, but no windows).
QList<QWidget*> windows()
{
    QList<QWidget*> found = QApplication::topLevelWidgets();
    found.removeIf([](const QWidget* widget) { return widget->windowType() == Qt::Popup; });
    return found;
}

QWidget* windowNamed(const QString& name)
{
    // The first window with that object name wins, hidden top-level windows included.
    for (QWidget* window : windows()) {
        if (window->objectName() == name)
            return window;
    }
    return nullptr;
}

QStringList windowNames()
{
    QStringList names;
    for (const QWidget* window : windows())
        names << window->objectName();
    names.sort();
    return names;
}

void quitWith(int exitCode)
{
    // The zero timer lets the caller return before the windows close and the event loop exits with
    // the code.
    QTimer::singleShot(0, qApp, [exitCode] {
        for (QWidget* window : QApplication::topLevelWidgets())
            window->close();
        QApplication::exit(exitCode);
    });
}

void failAndQuit(const QString& message)
{
    std::fprintf(stderr, "kelvara: %s\n", qPrintable(message));
    quitWith(1);
}

// Saves the window a moment after start-up, then quits.
void takeScreenshot(QWidget& window, const QString& file)
{
    window.show();
    // Time for the window to lay itself out and for thumbnails to load.
    QTimer::singleShot(800, &window, [&window, file] {
        try {
            SaveScreenshot(window, file);
            // Quits with 0 only after a successful save; a KelvaraError from saving turns into
            // exit code 1 with its message.
            quitWith(0);
        } catch (const KelvaraError& error) {
            failAndQuit(error.message());
        }
    });
}

// Windows made per use, shown modally: their menu command opens them.
std::optional<TForm1::Command> commandOpening(const QString& window)
{
    if (window == QLatin1String("VideoCapForm"))
        return TForm1::Command::Capture;
    if (window == QLatin1String("MotionDetForm"))
        return TForm1::Command::MotionDetector;
    return std::nullopt;
}

// Opens a per-use window through its command and pictures it once it shows.
void screenshotPerUseWindow(TForm1& form, TForm1::Command command, const DebugHooks& hooks)
{
    QAction* action = form.commandAction(command);
    // Without the action, or while it is disabled, the window cannot open, so the run fails at
    // once instead of waiting for it.
    if (!action || !action->isEnabled()) {
        failAndQuit(QStringLiteral("--window: %1 cannot be opened").arg(hooks.window));
        return;
    }
    // The hooks are copied into the lambdas because both timers fire after this function has
    // returned. The inner timer is queued before trigger, so it is already pending when the
    // command's modal loop starts.
    QTimer::singleShot(0, &form, [&form, action, hooks] {
        // Runs inside the window's own modal loop, once it is up.
        QTimer::singleShot(0, &form, [hooks] {
            if (QWidget* window = windowNamed(hooks.window))
                takeScreenshot(*window, hooks.screenshot);
            else
                failAndQuit(QStringLiteral("--window: %1 did not open").arg(hooks.window));
        });
        action->trigger();
    });
}

} // namespace

DebugHooks ParseDebugHooks(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addOption(ScreenshotOption());
    parser.addOption({QStringLiteral("window"), QStringLiteral("The window to picture."), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("page"), QStringLiteral("Its tab page to show."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("select"), QStringLiteral("The thumbnail to select."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("demo-frames"), QStringLiteral("Frames to add."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("dvd"), QStringLiteral("A disc to open in the DVD window."), QStringLiteral("PATH")});
    // Unknown options, or options missing their value, fail here with QCommandLineParser's error
    // text.
    if (!parser.parse(arguments))
        throw KelvaraError(parser.errorText());

    DebugHooks hooks;
    // An unset --screenshot gives an empty string, which the rest of the code reads as no
    // screenshot.
    hooks.screenshot = parser.value(ScreenshotOption());
    // The name is set only when given, so Form1 stays the default.
    if (parser.isSet(QStringLiteral("window")))
        hooks.window = parser.value(QStringLiteral("window"));
    hooks.page = wholeNumber(parser, QStringLiteral("page"));
    hooks.select = wholeNumber(parser, QStringLiteral("select"));
    hooks.demoFrames = wholeNumber(parser, QStringLiteral("demo-frames")).value_or(0);
    hooks.dvd = parser.value(QStringLiteral("dvd"));
    // QCommandLineParser treats the first argument as the program name, so this holds only the
    // FILE... arguments.
    hooks.files = parser.positionalArguments();
    return hooks;
}

void RunDebugHooks(TForm1& form, const DebugHooks& hooks)
{
    // Frames are added first so the creator, the thumbnail selection and the screenshot below all
    // see them.
    for (int i = 0; i < hooks.demoFrames; ++i)
        form.frameStore().addFrame(DemoFrame(i), DemoCaption(i));
    // Pictured, the AVI Creator shows the demo frames as its slides.
    if (hooks.window == QLatin1String("fAviCreator") && hooks.demoFrames > 0) {
        // The slides are all of the store's paths: the demo frames plus any frames the store
        // already held.
        if (auto* creator = form.findChild<TfAviCreator*>()) {
            QStringList files;
            for (int i = 0; i < form.frameStore().count(); ++i)
                files << form.frameStore().framePath(i);
            creator->insertFiles(0, files);
        }
    }
    // Tests presence, not value, so --select 0 still selects row 0.
    if (hooks.select) {
        // As if the user clicked the thumbnail.
        if (auto* view = form.findChild<ThumbnailView*>(QStringLiteral("ImageEnMView1")))
            view->setCurrentRow(*hooks.select);
    }
    if (!hooks.dvd.isEmpty()) {
        if (auto* dvd = form.findChild<TfDVD*>())
            dvd->openDisc(hooks.dvd);
    }
    // With neither a page nor a screenshot there is nothing window-specific to do, so the window
    // name goes unchecked.
    if (!hooks.page && hooks.screenshot.isEmpty())
        return;
    QWidget* window = windowNamed(hooks.window);
    // A missing window gets a second chance only for a screenshot, and only when a menu command
    // opens it; otherwise the error below lists the windows that do exist.
    if (!window && !hooks.screenshot.isEmpty())
        if (const std::optional<TForm1::Command> command = commandOpening(hooks.window)) {
            screenshotPerUseWindow(form, *command, hooks);
            return;
        }
    if (!window) {
        failAndQuit(QStringLiteral("--window: no window named %1 (there are %2)")
                        .arg(hooks.window, windowNames().join(QStringLiteral(", "))));
        return;
    }
    if (hooks.page) {
        // The window's own pages: its outermost tab widget.
        if (auto* pages = window->findChild<QTabWidget*>())
            pages->setCurrentIndex(*hooks.page);
    }
    // The page is switched before this call so the picture shows that page.
    if (!hooks.screenshot.isEmpty())
        takeScreenshot(*window, hooks.screenshot);
}
