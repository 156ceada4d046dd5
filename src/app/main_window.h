#pragma once
// TForm1: the main window. It owns the run's state (work folder, frame store,
// AppSettings), shows the captured frames on the left and the "Image Editor"
// and "GIF animator" pages on the right, and enables its controls from the
// 500 ms ControlTimer. Windows that other parts of the program build are
// hooked in through installCommand, installPage and addControlRule.
#include "platform/settings/app_settings.h"

#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class Dialogs;
class FrameStore;
class FrameStorePanel;
class QAction;
class QProgressBar;
class QTabWidget;
class QTimer;
class SettingsStore;
class TAboutForm;
class TfOptions;
class WorkFolder;

class HelpWindow;
class QMenu;
class RecentFiles;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Menu commands whose windows live elsewhere; each stays disabled until
    // its handler is installed.
    enum class Command { OpenFile, OpenDvd, SaveFrames, SaveGif, Print, Capture, MotionDetector, CreateAvi, SplitAvi };
    enum Page { ImageEditorPage = 0, GifAnimatorPage = 1 };
    using UrlOpener = std::function<void(const QUrl&)>;

    // Runs the start-up: work folder under `documentsFolder`, settings read
    // from `store`, empty frame store. A work folder that cannot be created is
    // reported; the program then runs without one.
    TForm1(Dialogs& dialogs, SettingsStore& store, const QString& documentsFolder, QWidget* parent = nullptr);
    // Writes the AppSettings.
    ~TForm1() override;

    Dialogs& dialogs() { return dialogs_; }
    AppSettings& settings() { return settings_; }
    FrameStore& frameStore() { return *frameStore_; }
    FrameStorePanel& frameStorePanel() { return *panel_; }
    QProgressBar* progressBar() const { return progressBar_; }
    TfOptions& options() { return *options_; }
    TAboutForm& aboutBox() { return *about_; }
    // With its trailing '/'; empty when none could be created.
    QString workFolder() const;

    // The file last opened with File > Open, and the animated GIF last imported.
    QString currentSourceFile;
    QString importedGifPath;
    QString importedGifName;
    // File > Open hands a chosen ".gif" file here (the GIF page's import).
    std::function<void(const QString& path)> gifImporter;
    // File > Open hands a chosen DVD image (".iso") here (the DVD window).
    std::function<void(const QString& path)> dvdOpener;
    // Sends a video or GIF to the window of its kind (installed with the video window).
    std::function<void(const QString& path)> mediaOpener;

    // Opens a file as File > "Open" does, for the open dialog, files dropped
    // on the window, "Recent files" and the command line: a picture joins the
    // frame store; a video or GIF becomes the current source file, heads
    // "Recent files" and goes to `mediaOpener`.
    // Failures are shown in the error box.
    void openFile(const QString& path);

    void installCommand(Command command, std::function<void()> handler);
    QAction* commandAction(Command command) const;
    // Replaces the placeholder content of a page of PageControl2.
    void installPage(Page page, QWidget* content);
    QWidget* pageContent(Page page) const;
    // A row of the ControlTimer table: `control` is enabled exactly when
    // `enabledWhen` holds (and, for a command's menu item, its handler exists).
    void addControlRule(QWidget* control, std::function<bool()> enabledWhen);
    void addControlRule(QAction* control, std::function<bool()> enabledWhen);
    // G of the control table: the number of frames in the GIF project (0
    // until the GIF page provides it).
    void setGifFrameCount(std::function<int()> count) { gifFrameCount_ = std::move(count); }
    // Opens addresses and files with the desktop's programs (tests replace it).
    void setUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

    // Handlers.
    void ControlTimerTimer();
    void PageControl2Change(int index);
    void Exit1Click();
    void Content1Click();
    void Emailus1Click();
    void Webpage1Click();
    void About1Click();
    void Options1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct ControlRule {
        std::function<void(bool)> apply;
        std::function<bool()> enabledWhen;
    };

    void createWorkFolder(const QString& documentsFolder);
    void offerAbandonedFrames();
    void buildMenus();
    // Desktop habits: shortcuts, dropped files, "Recent files", and the
    // window's size, position and page kept between runs.
    void addShortcuts();
    void acceptDroppedFiles();
    void buildRecentFilesMenu(QMenu* fileMenu);
    void fillRecentFilesMenu();
    void restoreWindowState();
    void saveWindowState();
    QWidget* buildCentralArea();
    void buildControlTable();
    void runCommand(Command command);
    bool hasCommand(Command command) const { return commands_.count(command) > 0; }

    Dialogs& dialogs_;
    SettingsStore& store_;
    AppSettings settings_;
    std::unique_ptr<WorkFolder> workFolder_;
    std::unique_ptr<RecentFiles> recentFiles_;
    QMenu* recentMenu_ = nullptr;
    FrameStore* frameStore_;
    FrameStorePanel* panel_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QTimer* controlTimer_;
    TAboutForm* about_ = nullptr;
    HelpWindow* help_ = nullptr; // made on first use
    TfOptions* options_ = nullptr;
    std::map<Command, QAction*> commandActions_;
    std::map<Command, std::function<void()>> commands_;
    std::vector<ControlRule> controlRules_;
    UrlOpener openUrl_;
    std::function<int()> gifFrameCount_ = [] { return 0; };
};
