/*
 * Builds the main window: menus, the frame-store panel beside a two-tab page area, and a progress
 * bar with a Stop button. Other windows plug in later through installCommand and installPage.
 * Command menu items stay disabled until a handler arrives, and a 500 ms ControlTimer re-applies
 * every control rule so that buttons and actions follow the frame count and the installed
 * commands. Start-up creates the work folder and offers back frames a dead run left. Closing
 * removes that folder once no job runs, and then saves the settings.
 */
#include "app/main_window.h"

#include "app/about_box.h"
#include "app/app_icon.h"
#include "app/help_window.h"
#include "app/options_dialog.h"
#include "app/page_placeholders.h"
#include "app/product_links.h"
#include "frames/frame_recovery.h"
#include "app/recent_files.h"
#include "app/recording_recovery.h"
#include "frames/frame_store.h"
#include "frames/frame_store_panel.h"
#include "frames/work_folder.h"
#include "platform/error.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/thumbnail_view.h"
#include "platform/ui/minimum_size.h"
#include "platform/ui/named.h"
#include "platform/ui/running_job.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Also the starting size, at which the window is centred on the primary screen.
constexpr int kMinimumWidth = 800;
constexpr int kMinimumHeight = 500;
constexpr int kPanelWidth = 229;
// Lines of a list of lost frames shown before "... and n more".
constexpr int kListedProblems = 10;

// One entry of a menu table; a null text makes the entry a separator, and its name is then used
// for nothing.
struct MenuItem {
    const char* name;   // designer name, also the object name
    const char* text;   // nullptr for a separator
};

// Pairs a command with the object name of its menu action; buildMenus looks each name up, so every
// name here must appear in the menu tables.
struct CommandItem {
    TForm1::Command command;
    const char* name;
};

// Menu items that run a command installed by another window.
constexpr CommandItem kCommandItems[] = {
    {TForm1::Command::OpenFile, "Open1"},        {TForm1::Command::OpenDvd, "OpenDVD1"},
    {TForm1::Command::SaveFrames, "Saveframes1"}, {TForm1::Command::SaveGif, "SaveGIF1"},
    {TForm1::Command::Print, "Print1"},          {TForm1::Command::Capture, "Capture2"},
    {TForm1::Command::MotionDetector, "MotionDetector1"}, {TForm1::Command::CreateAvi, "CreateAVI1"},
    {TForm1::Command::SplitAvi, "SplitAVI1"},
};

// Lists at most kListedProblems problems under the heading, one per line; with 13 problems the
// first 10 are listed, followed by "... and 3 more".
QString problemList(const QString& heading, const QStringList& problems)
{
    QString text = heading;
    for (const QString& problem : problems.mid(0, kListedProblems))
        text += QLatin1Char('\n') + problem;
    if (problems.size() > kListedProblems)
        text += QStringLiteral("\n... and %1 more").arg(problems.size() - kListedProblems);
    return text;
}

// The user guide: beside the program in a build, in the data folder once
// installed.
QString userGuide()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString beside = programFolder.filePath(QStringLiteral("TORVISH.html"));
    // filePath joins the macro's folder to the program folder unless it is absolute, and cleanPath
    // folds any "." or ".." parts.
    const QString installed = QDir::cleanPath(
        programFolder.filePath(QStringLiteral(KELVARA_INSTALLED_GUIDE_FOLDER "/TORVISH.html")));
    // The copy beside the program wins whenever it exists. The installed copy is used only when it
    // exists and no copy sits beside the program. When neither exists, the path beside is
    // returned, and Content1Click reports that path as missing.
    return QFileInfo::exists(beside) || !QFileInfo::exists(installed) ? beside : installed;
}

} // namespace

// Order matters: the menus must exist before buildControlTable reads commandActions_, the central
// area before it reads panel_, and settings_ before the options dialog is built from it. The about
// box and help window reach openUrl_ through lambdas that call it on this window.
TForm1::TForm1(Dialogs& dialogs, SettingsStore& store, const QString& documentsFolder, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      store_(store),
      recentFiles_(std::make_unique<RecentFiles>(store)),
      frameStore_(new FrameStore(this)),
      controlTimer_(new QTimer(this)),
      openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kelvara 7.7"));
    setWindowIcon(AppIcon());

    buildMenus();
    setCentralWidget(buildCentralArea());
    KeepMinimumSize(*this, kMinimumWidth, kMinimumHeight);
    resize(kMinimumWidth, kMinimumHeight);
    // Centres on the primary screen's free area; with no screen the window keeps its default
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    addShortcuts();
    acceptDroppedFiles();
    restoreWindowState();

    createWorkFolder(documentsFolder);
    OfferLostRecordings(dialogs_);
    // Read even when the work folder failed, so that the values written at
    // exit are the user's and not the defaults.
    settings_ = store_.readAppSettings();

    about_ = new TAboutForm([this](const QUrl& url) { openUrl_(url); }, this);
    options_ = new TfOptions(settings_, this);

    buildControlTable();
    controlTimer_->setObjectName(QStringLiteral("ControlTimer"));
    controlTimer_->setInterval(500);
    connect(controlTimer_, &QTimer::timeout, this, &TForm1::ControlTimerTimer);
    controlTimer_->start();
    // The timer first fires only after 500 ms; this direct call sets every control's state at
    // once.
    ControlTimerTimer();
}

// Writes the settings a second time after closeEvent did; the result of sync is ignored here.
TForm1::~TForm1()
{
    store_.writeAppSettings(settings_);
    store_.sync();
}

// On failure the frame store gets an empty folder plus the reason, the error is shown once, and
// recovery is skipped. On success, a folder left by a dead run leads to offerAbandonedFrames.
void TForm1::createWorkFolder(const QString& documentsFolder)
{
    try {
        workFolder_ = std::make_unique<WorkFolder>(documentsFolder);
        frameStore_->setWorkFolder(workFolder_->path());
    } catch (const KelvaraError& failure) {
        // What needs the folder is refused with this reason, rather than
        // writing its files wherever the program was started from.
        frameStore_->setWorkFolder(QString(), failure.message());
        dialogs_.error(failure.message());
        return;
    }
    if (workFolder_->leftByDeadInstance())
        offerAbandonedFrames();
}

// The folder was left by a program that died: its captured frames are the
// user's work, so they are offered back before anything is deleted.
void TForm1::offerAbandonedFrames()
{
    const FrameRecovery found = FindRecoverableFrames(workFolder_->path());
    const auto count = qsizetype(found.frames.size());
    // Asks only when at least one frame was found; 1 gives "left 1 captured frame ... restore
    // it?", and 3 gives "left 3 captured frames ... restore them?".
    const bool restore = count > 0
        && dialogs_.confirm(QStringLiteral("Kelvara did not close properly last time and left %1 captured %2.\n"
                                           "Do you want to restore %3?")
                                .arg(count)
                                .arg(count == 1 ? QStringLiteral("frame") : QStringLiteral("frames"),
                                     count == 1 ? QStringLiteral("it") : QStringLiteral("them")));
    // When restoring, each frame's file is kept by its number plus ".bmp", so frame 7 keeps
    // "7.bmp", and the frame index file is kept too; when declined, the list stays empty.
    QStringList keep;
    if (restore) {
        for (const IndexedFrame& frame : found.frames)
            keep << QString::number(frame.number) + QStringLiteral(".bmp");
        keep << FrameIndex::fileName();
    }
    // What is not taken back would only be overwritten by this run's frames.
    workFolder_->clearContents(keep, {});
    if (!restore) {
        // The problems are reported here only when no frame was found at all; if frames were found
        // but the user declined, their problems are not shown.
        if (count == 0 && !found.problems.isEmpty())
            dialogs_.warning(problemList(QStringLiteral("The captured frames left when Kelvara last ended could not be restored:"),
                                         found.problems));
        return;
    }
    // A restore failure is shown, and the warning about problem frames still follows.
    try {
        frameStore_->restoreFrames(found.frames);
    } catch (const KelvaraError& failure) {
        dialogs_.error(failure.message());
    }
    if (!found.problems.isEmpty())
        dialogs_.warning(problemList(QStringLiteral("Some captured frames could not be restored:"), found.problems));
}

// Empty when the work folder could not be made, or after closeEvent removed it.
QString TForm1::workFolder() const
{
    return workFolder_ ? workFolder_->path() : QString();
}

// Each action's object name comes from its table, and the command table and handle() find actions
// by that name with findChild, so names must be unique across the menu bar.
void TForm1::buildMenus()
{
    const auto addMenu = [this](const QString& name, const QString& title, std::initializer_list<MenuItem> items) {
        QMenu* menu = menuBar()->addMenu(title);
        menu->setObjectName(name);
        for (const MenuItem& item : items) {
            if (!item.text) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setObjectName(QString::fromLatin1(item.name));
        }
    };
    addMenu(QStringLiteral("File1"), QStringLiteral("File"),
            {{"Open1", "Open"}, {"OpenDVD1", "Open DVD"}, {"N1", nullptr}, {"Saveframes1", "Save frames"},
             {"SaveGIF1", "Save GIF"}, {"N2", nullptr}, {"Print1", "Print"}, {"N3", nullptr}, {"Exit1", "Exit"}});
    addMenu(QStringLiteral("Capture1"), QStringLiteral("Capture"),
            {{"Capture2", "Capture..."}, {"MotionDetector1", "Motion Detector"}});
    addMenu(QStringLiteral("Tools1"), QStringLiteral("Tools"),
            {{"CreateAVI1", "Create AVI file from a series of image files"},
             {"SplitAVI1", "Split AVI file into audio and video files"}, {"N4", nullptr},
             {"Options1", "Options..."}});
    addMenu(QStringLiteral("Help1"), QStringLiteral("Help"),
            {{"Content1", "Content"}, {"N5", nullptr}, {"Emailus1", "E-mail us"}, {"Webpage1", "Web page"},
             {"N6", nullptr}, {"About1", "About..."}});

    // Command items start disabled; installCommand enables each one when its handler arrives, and
    // triggering goes through runCommand.
    for (const CommandItem& item : kCommandItems) {
        auto* action = menuBar()->findChild<QAction*>(QString::fromLatin1(item.name));
        action->setEnabled(false);
        const Command command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
        commandActions_[command] = action;
    }
    // The shell's own items connect straight to their handlers and skip the command table.
    const auto handle = [this](const char* name, void (TForm1::*handler)()) {
        connect(menuBar()->findChild<QAction*>(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    handle("Exit1", &TForm1::Exit1Click);
    handle("Options1", &TForm1::Options1Click);
    handle("Content1", &TForm1::Content1Click);
    handle("Emailus1", &TForm1::Emailus1Click);
    handle("Webpage1", &TForm1::Webpage1Click);
    handle("About1", &TForm1::About1Click);
    buildRecentFilesMenu(menuBar()->findChild<QMenu*>(QStringLiteral("File1")));
}

QWidget* TForm1::buildCentralArea()
{
    panel_ = new FrameStorePanel(*frameStore_, dialogs_);
    panel_->setObjectName(QStringLiteral("Panel1"));
    panel_->setFixedWidth(kPanelWidth);
    // The panel's Print and Save buttons also go through runCommand, so they do nothing until that
    // command is installed.
    connect(panel_->printButton(), &QPushButton::clicked, this, [this] { runCommand(Command::Print); });
    connect(panel_->saveButton(), &QPushButton::clicked, this, [this] { runCommand(Command::SaveFrames); });

    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("PageControl2"));
    const std::pair<const char*, QWidget*> pages[] = {
        {"Image Editor", MakeImageEditorPlaceholder(*frameStore_)},
        {"GIF animator", MakeGifAnimatorPlaceholder()},
    };
    // Each tab page gets its own zero-margin layout holding a placeholder; installPage later swaps
    // that layout's single widget.
    for (const auto& [title, content] : pages) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        pages_->addTab(page, QString::fromUtf8(title));
    }
    // Tab indices are the Page values, so the order of the pages table must match ImageEditorPage
    // and GifAnimatorPage.
    pages_->widget(ImageEditorPage)->setObjectName(QStringLiteral("TabSheet1"));
    pages_->widget(GifAnimatorPage)->setObjectName(QStringLiteral("TabSheet2"));
    pages_->setCurrentIndex(ImageEditorPage);
    // Connected only after the start page is set, so the frame store is not told about that first
    // selection.
    connect(pages_, &QTabWidget::currentChanged, this, &TForm1::PageControl2Change);

    progressBar_ = new QProgressBar;
    progressBar_->setObjectName(QStringLiteral("ProgressBar"));
    progressBar_->setFixedHeight(16);
    progressBar_->setTextVisible(false);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);

    auto* work = new QHBoxLayout;
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(4);
    work->addWidget(panel_);
    work->addWidget(pages_, 1);

    // The Stop of the jobs that use this bar; shown only while one runs.
    auto* stop = named(new JobStopButton, "btStopJob", QStringLiteral("Stops the running operation"));
    // setFixedHeight has already shrunk the bar to 16 pixels, so the button is 22 pixels high.
    stop->setFixedHeight(progressBar_->height() + 6);
    auto* progress = new QHBoxLayout;
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(4);
    progress->addWidget(progressBar_, 1);
    progress->addWidget(stop);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(4);
    layout->addLayout(work, 1);
    layout->addLayout(progress);
    return central;
}

// Panel buttons that run a command also need that command installed. The matching menu actions get
// only the frame test, because addControlRule for an action adds the installed test itself.
void TForm1::buildControlTable()
{
    const auto frames = [this] { return frameStore_->count() > 0; };
    addControlRule(panel_->removeButton(), [this] { return panel_->view()->selectedIndex() >= 0; });
    addControlRule(panel_->removeAllButton(), frames);
    addControlRule(panel_->printButton(), [this, frames] { return frames() && hasCommand(Command::Print); });
    addControlRule(commandAction(Command::Print), frames);
    addControlRule(panel_->saveButton(), [this, frames] { return frames() && hasCommand(Command::SaveFrames); });
    addControlRule(commandAction(Command::SaveFrames), frames);
    // Reads the count callback that the GIF page provides through setGifFrameCount.
    addControlRule(commandAction(Command::SaveGif), [this] { return gifFrameCount_() > 0; });
    // The GIF page's own buttons join with addControlRule when it is installed.
}

// The QPointer lets a rule outlive its widget: once the widget is deleted, for example a
// placeholder replaced by installPage, the rule is still evaluated but changes nothing.
void TForm1::addControlRule(QWidget* control, std::function<bool()> enabledWhen)
{
    QPointer<QWidget> target(control);
    controlRules_.push_back({[target](bool on) { if (target) target->setEnabled(on); }, std::move(enabledWhen)});
}

// For an action listed in commandActions_, the rule also requires that command's handler to be
// installed. Any other action depends on enabledWhen alone.
void TForm1::addControlRule(QAction* control, std::function<bool()> enabledWhen)
{
    QPointer<QAction> target(control);
    std::function<bool()> installed = [] { return true; };
    for (const auto& [command, action] : commandActions_) {
        if (action == control)
            installed = [this, command = command] { return hasCommand(command); };
    }
    controlRules_.push_back({[target](bool on) { if (target) target->setEnabled(on); },
                             [installed, enabledWhen = std::move(enabledWhen)] { return installed() && enabledWhen(); }});
}

// Rules apply in the order they were added, so a control with two rules ends up with the last
// rule's result.
void TForm1::ControlTimerTimer()
{
    for (const ControlRule& rule : controlRules_)
        rule.apply(rule.enabledWhen());
}

// A second install for the same command replaces the handler. The action is enabled first, and
// then the rules run, so an action whose rule is false is turned off again at once.
void TForm1::installCommand(Command command, std::function<void()> handler)
{
    commands_[command] = std::move(handler);
    commandActions_.at(command)->setEnabled(true);
    ControlTimerTimer();  // items with a rule follow it at once
}

// at() throws std::out_of_range for a command that is not in kCommandItems.
QAction* TForm1::commandAction(Command command) const
{
    return commandActions_.at(command);
}

// A command with no handler is ignored. A KelvaraError from a handler becomes an error dialog; any
// other exception passes on to the caller.
void TForm1::runCommand(Command command)
{
    const auto handler = commands_.find(command);
    if (handler == commands_.end())
        return;
    try {
        handler->second();
    } catch (const KelvaraError& failure) {
        dialogs_.error(failure.message());
    }
}

// Empties the tab's layout, scheduling the old widgets for deletion with deleteLater rather than
// deleting them at once. The new content then becomes item 0, which is where pageContent looks.
void TForm1::installPage(Page page, QWidget* content)
{
    QLayout* layout = pages_->widget(page)->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget())
            old->deleteLater();
        delete item;
    }
    layout->addWidget(content);
}

QWidget* TForm1::pageContent(Page page) const
{
    // Null when the tab's layout holds no item.
    QLayoutItem* item = pages_->widget(page)->layout()->itemAt(0);
    return item ? item->widget() : nullptr;
}

void TForm1::PageControl2Change(int index)
{
    // On every tab change the store is told whether the editor is shown; editorPageEntered runs
    // only when the editor tab becomes current.
    frameStore_->setEditorPageShown(index == ImageEditorPage);
    if (index == ImageEditorPage)
        frameStore_->editorPageEntered();
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::Content1Click()
{
    // The help window is made on first use and reused afterwards; a missing guide is reported with
    // its path on each attempt, and no window is made.
    const QString guide = userGuide();
    if (!QFileInfo::exists(guide)) {
        dialogs_.error(guide + QStringLiteral(": the help guide is missing"));
        return;
    }
    if (!help_)
        help_ = new HelpWindow(guide, [this](const QUrl& url) { openUrl_(url); }, this);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void TForm1::Emailus1Click()
{
    openUrl_(SupportMail(QStringLiteral("Feedback (Kelvara)")));
}

void TForm1::Webpage1Click()
{
    openUrl_(QUrl(kHomePage));
}

void TForm1::About1Click()
{
    // Runs the dialog modally; it is created once in the constructor and reused on each call.
    about_->exec();
}

void TForm1::Options1Click()
{
    options_->exec();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The folder below is where the running jobs read and write: it goes
    // only once every job of this window and of its windows has ended.
    if (!CloseAfterRunningJob(this, event, dialogs_))
        return;
    // The program ends with this window: none of its windows stays behind
    // to keep it running unseen.
    for (QWidget* window : findChildren<QWidget*>()) {
        // Only visible top-level children are closed here; hidden ones stay children of this
        // window.
        if (window->isWindow() && window->isVisible())
            window->close();
    }
    // Runs only if the folder was made. Each path that cannot be deleted gets its own dialog.
    // Resetting workFolder_ and clearing the store's folder make workFolder() return empty
    // afterwards.
    if (workFolder_) {
        workFolder_->removeAll(
            [this](const QString& path) { dialogs_.information(QStringLiteral("Could NOT delete ") + path); });
        QApplication::beep();
        workFolder_.reset();
        frameStore_->setWorkFolder(QString());
    }
    panel_->view()->clearThumbnails();
    saveWindowState();
    // Written again at destruction; here a failure can still be shown.
    store_.writeAppSettings(settings_);
    if (const QString failure = store_.sync(); !failure.isEmpty())
        dialogs_.warning(QStringLiteral("The settings could not be saved.\r\n") + failure);
    // Accepted in every case that reaches here, even when the settings could not be saved.
    event->accept();
}
