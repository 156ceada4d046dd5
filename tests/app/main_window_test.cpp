// The main window: start-up and shut-down, the menus, the ControlTimer table,
// the minimum size and the Help links, driven through the real widgets.
#include "app/about_box.h"
#include "app/main_window.h"
#include "frames/frame_store.h"
#include "frames/frame_store_panel.h"
#include "platform/error.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/image_view.h"
#include "platform/ui/link_label.h"
#include "platform/ui/thumbnail_view.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QAction>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture that builds the main window over a scratch documents folder and a scratch config folder;
// each test calls start() first and mostly finish() last. The window is handed a reference to
// *store, so store must be created before form and destroyed after it, which start() and finish()
// keep.
class MainWindowTest : public ::testing::Test {
protected:
    // The ini path is fixed once here, but start() only reads it when it builds the store, so a
    // test may point settingsPath elsewhere before calling start().
    MainWindowTest() : settingsPath(config.file(QStringLiteral("Kelvara 7.7.ini"))) {}

    TForm1& start()
    {
        // The store is built on every start() from the current settingsPath, so values a test
        // wrote into that ini beforehand are what the window reads.
        store = std::make_unique<SettingsStore>(settingsPath);
        form = std::make_unique<TForm1>(dialogs, *store, documents.path());
        // Links from the Help menu, the help browser and the About box land in opened instead of
        // the desktop, so tests can check each URL and its order.
        form->setUrlOpener([this](const QUrl& url) { opened << url; });
        return *form;
    }

    // Close query, then destruction, as when the user ends the program.
    void finish()
    {
        form->close();
        form.reset();
        // The store goes last because the window holds a reference to it; tests that read the ini
        // after finish() expect the window to have written it by this point.
        store.reset();
    }

    // Looks a child up by object name anywhere under the window; a missing child records a
    // non-fatal failure naming it and the caller gets nullptr.
    template <typename T>
    T* control(const QString& name)
    {
        auto* found = form->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QAction* action(const char* name) { return control<QAction>(QLatin1String(name)); }
    QPushButton* button(const char* name) { return control<QPushButton>(QLatin1String(name)); }

    // Calls the timer's slot directly, so a test sees the enable rules applied at once instead of
    // waiting up to 500 ms for the real timer.
    void tick() { form->ControlTimerTimer(); }
    // Frame i gets pattern seed i + 1 and the name "f<i>", so frame 0 is patternImage(80, 60, 1),
    // the image the editor-page test compares against.
    void addFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            form->frameStore().addFrame(test::patternImage(80, 60, i + 1), QStringLiteral("f%1").arg(i));
    }

    // Passed to the window as its documents path; the window makes its work folder inside it and
    // the tests check that folder's files.
    test::ScratchDir documents;
    // Holds the settings ini, apart from the documents folder, so removing the work folder never
    // touches the settings.
    test::ScratchDir config;
    QString settingsPath;
    // Records every message the window shows, by kind, and gives back the answers a test scripts
    // for confirmations and file choices.
    ScriptedDialogs dialogs;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<TForm1> form;
    // Every URL the window asked to open, in the order it asked; reset only with the fixture.
    QList<QUrl> opened;
};

// Flattens a menu to its item texts, with "-" for each separator, so a whole menu layout compares
// as one list.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* item : menu->actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
}

} // namespace

TEST_F(MainWindowTest, ShellHasItsCaptionMenusPagesAndParts)
{
    start();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kelvara 7.7"));
    const QList<QAction*> menus = form->menuBar()->actions();
    // The four top-level menus must come in this order, because titles and expected below are
    // indexed the same way.
    ASSERT_EQ(menus.size(), 4);
    const QStringList expected[] = {
        {"Open", "Open DVD", "Recent files", "-", "Save frames", "Save GIF", "-", "Print", "-", "Exit"},
        {"Capture...", "Motion Detector"},
        {"Create AVI file from a series of image files", "Split AVI file into audio and video files", "-",
         "Options..."},
        {"Content", "-", "E-mail us", "Web page", "-", "About..."},
    };
    const char* titles[] = {"File", "Capture", "Tools", "Help"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(menus[i]->text(), QLatin1String(titles[i]));
        EXPECT_EQ(menuTexts(menus[i]->menu()), expected[i]) << titles[i];
    }

    // The page control must hold exactly two tabs, the editor first and current at start-up; the
    // later editor-page test switches between these indices.
    auto* pages = control<QTabWidget>(QStringLiteral("PageControl2"));
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Image Editor"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("GIF animator"));
    EXPECT_EQ(pages->currentIndex(), 0);
    // Fixed pixel sizes: progress bar height 16, Panel1 width 229, thumbnails 200 x 120.
    EXPECT_EQ(control<QProgressBar>(QStringLiteral("ProgressBar"))->height(), 16);
    EXPECT_EQ(control<QWidget>(QStringLiteral("Panel1"))->width(), 229);
    EXPECT_EQ(control<ThumbnailView>(QStringLiteral("ImageEnMView1"))->thumbnailSize(), QSize(200, 120));
    const char* buttons[][2] = {{"btRemove", "Remove"}, {"btRemoveAll", "Remove All"}, {"btPrint", "Print"},
                                {"btSave", "Save"}};
    for (const auto& [name, text] : buttons)
        EXPECT_EQ(button(name)->text(), QLatin1String(text));
    // The tooltips are compared verbatim, so any change to their wording must be made here as
    // well.
    EXPECT_EQ(button("btRemove")->toolTip(), QStringLiteral("Removes the selected image"));
    EXPECT_EQ(button("btRemoveAll")->toolTip(), QStringLiteral("Removes all images"));
    EXPECT_EQ(button("btPrint")->toolTip(), QStringLiteral("Prints an images"));
    EXPECT_EQ(button("btSave")->toolTip(), QStringLiteral("Saves an images to disk"));
    finish();
}

TEST_F(MainWindowTest, ControlTimerDisablesTheWholeTableWithAnEmptyStore)
{
    start();
    auto* timer = control<QTimer>(QStringLiteral("ControlTimer"));
    // The timer runs from construction with a 500 ms interval, without any call from the test.
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_TRUE(timer->isActive());
    // Make everything enabled, then let one real tick of the timer decide.
    for (const char* name : {"btRemove", "btRemoveAll", "btPrint", "btSave"})
        button(name)->setEnabled(true);
    for (const char* name : {"Print1", "Saveframes1", "SaveGIF1"})
        action(name)->setEnabled(true);
    // Waits up to 2000 ms, four intervals, for a real timeout, so the check goes through the
    // timer's own connection and not a direct call to the slot.
    QSignalSpy ticks(timer, &QTimer::timeout);
    ASSERT_TRUE(ticks.wait(2000));
    for (const char* name : {"btRemove", "btRemoveAll", "btPrint", "btSave"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    for (const char* name : {"Print1", "Saveframes1", "SaveGIF1"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    finish();
}

TEST_F(MainWindowTest, ItemsWhoseWindowsAreMissingStayDisabledUntilInstalled)
{
    start();
    // These menu items have no installed command yet, so they stay disabled.
    for (const char* name : {"Open1", "OpenDVD1", "SaveGIF1", "Capture2", "MotionDetector1", "CreateAVI1", "SplitAVI1"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    // These items never depend on an installed command and are enabled from the start.
    for (const char* name : {"Exit1", "Options1", "Content1", "Emailus1", "Webpage1", "About1"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;

    int runs = 0;
    // Installing a command enables its item at once, without a tick; one trigger runs the
    // installed function exactly once.
    form->installCommand(TForm1::Command::SplitAvi, [&] { ++runs; });
    EXPECT_TRUE(action("SplitAVI1")->isEnabled());
    action("SplitAVI1")->trigger();
    EXPECT_EQ(runs, 1);

    // A KelvaraError thrown by a command does not leave trigger(); its message appears as exactly
    // one Error dialog.
    form->installCommand(TForm1::Command::CreateAvi, [] { throw KelvaraError("Cannot open AVI file"); });
    action("CreateAVI1")->trigger();
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{"Cannot open AVI file"});
    finish();
}

TEST_F(MainWindowTest, FramesEnableTheirControlsAndPrintAndSaveFollowTheirInstalledWindows)
{
    start();
    addFrames(2);
    // With two frames and one tick, both remove buttons come on, but Print and Save frames stay
    // off because neither command is installed yet.
    tick();
    EXPECT_TRUE(button("btRemove")->isEnabled()) << "the added frame is selected";
    EXPECT_TRUE(button("btRemoveAll")->isEnabled());
    EXPECT_FALSE(button("btPrint")->isEnabled());
    EXPECT_FALSE(action("Saveframes1")->isEnabled());

    int prints = 0;
    // Installing Print and SaveFrames enables both the buttons and the menu items immediately,
    // without waiting for a tick.
    form->installCommand(TForm1::Command::Print, [&] { ++prints; });
    form->installCommand(TForm1::Command::SaveFrames, [] {});
    EXPECT_TRUE(button("btPrint")->isEnabled());
    EXPECT_TRUE(action("Print1")->isEnabled());
    EXPECT_TRUE(button("btSave")->isEnabled());
    EXPECT_TRUE(action("Saveframes1")->isEnabled());
    // The button and the menu item run the same installed command, so two activations give prints
    // == 2.
    QTest::mouseClick(button("btPrint"), Qt::LeftButton);
    action("Print1")->trigger();
    EXPECT_EQ(prints, 2);

    // Remove All asks for confirmation; the scripted yes lets it empty the store, and the tick
    // then turns all four buttons and Print1 off even though Print is still installed, since the
    // rule also needs frames.
    dialogs.answerConfirm(true);
    QTest::mouseClick(button("btRemoveAll"), Qt::LeftButton);
    tick();
    for (const char* name : {"btRemove", "btRemoveAll", "btPrint", "btSave"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    EXPECT_FALSE(action("Print1")->isEnabled());
    finish();
}

TEST_F(MainWindowTest, LaterWindowsJoinTheControlTable)
{
    start();
    int gifFrames = 0;
    // Created without a parent; installPage puts it on the GIF page, and pageContent must return
    // this same pointer.
    auto* exportButton = new QPushButton(QStringLiteral("Export to AVI"));
    form->installPage(TForm1::GifAnimatorPage, exportButton);
    EXPECT_EQ(form->pageContent(TForm1::GifAnimatorPage), exportButton);
    // A rule added later is checked on every tick together with the built-in ones.
    form->addControlRule(exportButton, [&] { return gifFrames > 1; });
    form->installCommand(TForm1::Command::SaveGif, [] {});
    // SaveGIF1 follows this count as well as the installed SaveGif command: at 0 frames both
    // controls stay off, at 2 both come on.
    form->setGifFrameCount([&] { return gifFrames; });
    tick();
    EXPECT_FALSE(exportButton->isEnabled());
    EXPECT_FALSE(action("SaveGIF1")->isEnabled());
    gifFrames = 2;
    tick();
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_TRUE(action("SaveGIF1")->isEnabled());
    finish();
}

TEST_F(MainWindowTest, WindowSnapsBackToItsMinimumSize)
{
    start();
    // The window is shown before resizing, and each size is read back right after resize().
    form->show();
    // Each dimension is raised to the 800 x 500 minimum on its own: 600 x 300 becomes 800 x 500,
    // and 1000 x 300 keeps its width and becomes 1000 x 500.
    form->resize(600, 300);
    EXPECT_EQ(form->size(), QSize(800, 500));
    form->resize(1000, 300);
    EXPECT_EQ(form->size(), QSize(1000, 500));
    form->resize(1024, 768);
    EXPECT_EQ(form->size(), QSize(1024, 768));
    finish();
}

TEST_F(MainWindowTest, FirstRunCreatesTheWorkFolderAndExitDeletesItAndWritesDefaults)
{
    start();
    // The work folder path ends in a slash, so frame files are named by appending to it.
    const QString folder = documents.path() + QStringLiteral("/zelt/");
    EXPECT_EQ(form->workFolder(), folder);
    addFrames(3);
    // Frames are stored under their index, so the third of three frames is 2.bmp.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("2.bmp")));
    // The default rateTime is 60.0 seconds; at exit it is written as RateTime100 = 6000, in
    // hundredths.
    EXPECT_EQ(form->settings().rateTime, 60.0);
    finish();

    // Exit removes the work folder with its frames and shows no message of any kind.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    QSettings written(settingsPath, QSettings::IniFormat);
    const std::pair<const char*, int> values[] = {{"Resolution", 72}, {"FilterIndex", 2}, {"RateFrame", 1},
                                                  {"TimeStamp", 0}, {"RateTime100", 6000}};
    for (const auto& [name, value] : values)
        EXPECT_EQ(written.value(QStringLiteral("Options/") + QLatin1String(name)).toInt(), value) << name;
}

TEST_F(MainWindowTest, StoredSettingsAreReadAtStartAndWrittenBackAtExit)
{
    {
        // The QSettings object is scoped so it writes the ini before the window's store reads it.
        QSettings stored(settingsPath, QSettings::IniFormat);
        stored.setValue(QStringLiteral("Options/Resolution"), 300);
        stored.setValue(QStringLiteral("Options/TimeStamp"), 3);
        stored.setValue(QStringLiteral("Options/RateTime100"), 1234);
    }
    start();
    EXPECT_EQ(form->settings().resolution, 300);
    EXPECT_EQ(form->settings().timeStamp, 3);
    // Stored hundredths become seconds: 1234 is read as 12.34.
    EXPECT_DOUBLE_EQ(form->settings().rateTime, 12.34);
    form->settings().rateTime = 2.5;
    form->settings().filterIndex = 4;
    // Values the test changed are written back, 2.5 s as 250, while Resolution, left alone, keeps
    // its stored 300.
    finish();
    QSettings written(settingsPath, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Options/Resolution")).toInt(), 300);
    EXPECT_EQ(written.value(QStringLiteral("Options/FilterIndex")).toInt(), 4);
    EXPECT_EQ(written.value(QStringLiteral("Options/RateTime100")).toInt(), 250);
}

TEST_F(MainWindowTest, WorkFolderThatCannotBeCreatedIsReportedAndSettingsSurvive)
{
    {
        QSettings stored(settingsPath, QSettings::IniFormat);
        stored.setValue(QStringLiteral("Options/Resolution"), 300);
    }
    // A plain file stands in the documents path, so making its zelt subfolder fails with "Not a
    // directory".
    QFile blocker(documents.file(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Built by hand instead of start() because the documents path differs; so no URL opener is
    // installed in this test.
    store = std::make_unique<SettingsStore>(settingsPath);
    form = std::make_unique<TForm1>(dialogs, *store, blocker.fileName());
    // The failure is reported once, from the constructor, with the folder path and the system's
    // reason.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error),
              QStringList{QStringLiteral("Cannot create temporary directory ") + blocker.fileName()
                          + QStringLiteral("/zelt: Not a directory")});
    EXPECT_EQ(form->workFolder(), QString());
    // Without a work folder the frame store refuses new frames with a KelvaraError.
    EXPECT_THROW(form->frameStore().addFrame(test::patternImage(8, 8), QStringLiteral("x")), KelvaraError);
    finish();
    // Settings are still saved at exit, so the stored Resolution survives the failed start.
    EXPECT_EQ(QSettings(settingsPath, QSettings::IniFormat).value(QStringLiteral("Options/Resolution")).toInt(), 300);
}

TEST_F(MainWindowTest, SettingsThatCannotBeSavedAreReportedOnceAtExit)
{
    QFile blocker(config.file(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The ini sits under a plain file, so the settings cannot be written there.
    settingsPath = config.file(QStringLiteral("blocker/Kelvara 7.7.ini"));
    start();
    finish();
    // Exactly one Warning appears, at exit, with a CR LF between the sentence and the path and
    // reason.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Warning),
              QStringList{QStringLiteral("The settings could not be saved.\r\n") + settingsPath
                          + QStringLiteral(": Not a directory")});
}

TEST_F(MainWindowTest, SecondWindowWorksInItsOwnFolderAndLeavesTheFirstOneAlone)
{
    start();
    addFrames(1);
    // The second window has its own dialogs and settings file, so its messages and settings stay
    // apart from the first's.
    ScriptedDialogs otherDialogs;
    SettingsStore otherStore(config.file(QStringLiteral("other.ini")));
    {
        TForm1 second(otherDialogs, otherStore, documents.path());
        // Same documents path, but the first window already uses zelt, so the second takes zelt-2.
        EXPECT_EQ(second.workFolder(), documents.path() + QStringLiteral("/zelt-2/"));
        second.frameStore().addFrame(test::patternImage(8, 8), QStringLiteral("other"));
        // The second window is destroyed at the closing brace, and only then are the folders
        // checked.
        second.close();
    }
    // The second window removes only its own folder; the first window's frame 0.bmp is still
    // there.
    EXPECT_FALSE(QFileInfo::exists(documents.file(QStringLiteral("zelt-2"))));
    EXPECT_TRUE(QFile::exists(form->workFolder() + QStringLiteral("0.bmp")));
    finish();
    EXPECT_FALSE(QFileInfo::exists(documents.file(QStringLiteral("zelt"))));
}

// The guide opens in the program's own window, so it shows without a
// desktop browser; mail and the home page go to the desktop.
TEST_F(MainWindowTest, HelpItemsOpenTheGuideTheMailAndTheHomePage)
{
    start();
    // Both items go through the URL opener: mail as a mailto URL whose decoded query carries the
    // subject, the home page as an http or https URL.
    action("Emailus1")->trigger();
    action("Webpage1")->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened[0].query(QUrl::FullyDecoded), QStringLiteral("subject=Feedback (Kelvara)"));
    EXPECT_TRUE(opened[1].scheme().startsWith(QStringLiteral("http")));

    // The program looks for the guide beside itself: here, beside the test.
    const QString guide = QCoreApplication::applicationDirPath() + QStringLiteral("/TORVISH.html");
    // The guide must be absent here, or the missing-guide message could not be checked.
    ASSERT_FALSE(QFile::exists(guide));
    action("Content1")->trigger();
    // A missing guide gives one Error dialog: the full path followed by ": the help guide is
    // missing".
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{guide + QStringLiteral(": the help guide is missing")});

    QFile page(guide);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>Kelvara guide</h1><a href=\"https://example.org/\">out</a></body></html>");
    page.close();
    // The guard removes the guide even when an ASSERT below ends the test early, since a guide
    // left beside the test binary would break the missing-guide check on the next run.
    const auto removePage = qScopeGuard([&] { QFile::remove(guide); });
    action("Content1")->trigger();
    auto* browser = form->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(guide));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Kelvara guide")));
    // A link clicked inside the help browser is not followed there; it goes to the URL opener as
    // the third URL.
    emit browser->anchorClicked(QUrl(QStringLiteral("https://example.org/")));
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2], QUrl(QStringLiteral("https://example.org/")));

    // The guide the program opens sits beside the program.
    const QString binary = qEnvironmentVariable("KELVARA_BINARY_DIR");
    // Checked only when the build sets KELVARA_BINARY_DIR; otherwise the test skips this step.
    if (!binary.isEmpty()) {
        EXPECT_TRUE(QFile::exists(binary + QStringLiteral("/bin/TORVISH.html")));
    }
    finish();
}

TEST_F(MainWindowTest, AboutBoxLinksUnderlineOnHoverAndOpenTheirAddresses)
{
    start();
    TAboutForm& about = form->aboutBox();
    about.show();
    auto* mail = about.findChild<LinkLabel*>(QStringLiteral("lbMail"));
    auto* home = about.findChild<LinkLabel*>(QStringLiteral("lbHomePage"));
    ASSERT_TRUE(mail && home);
    // The links are drawn blue with a pointing-hand cursor before any hover.
    EXPECT_EQ(mail->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(mail->cursor().shape(), Qt::PointingHandCursor);

    // Sending enter and leave events directly avoids needing a real mouse: enter underlines the
    // link, leave removes the underline.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(mail, &enter);
    EXPECT_TRUE(mail->font().underline());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(mail, &leave);
    EXPECT_FALSE(mail->font().underline());

    QTest::mouseClick(mail, Qt::LeftButton);
    QTest::mouseClick(home, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    // The About box mail link uses its own subject, which differs from the Help menu's, and the
    // home page link opens the address shown as its text.
    EXPECT_EQ(opened[0].query(QUrl::FullyDecoded), QStringLiteral("subject=Information request"));
    EXPECT_EQ(opened[1], QUrl(home->text()));
    about.hide();
    finish();
}

TEST_F(MainWindowTest, SwitchingToTheEditorPageOpensTheFirstFrame)
{
    start();
    addFrames(3);
    auto* pages = control<QTabWidget>(QStringLiteral("PageControl2"));
    // On the GIF page the editor is not shown, and choosing thumbnail 2 there leaves the editor
    // index at 0.
    pages->setCurrentIndex(TForm1::GifAnimatorPage);
    EXPECT_FALSE(form->frameStore().editorPageShown());
    control<ThumbnailView>(QStringLiteral("ImageEnMView1"))->setCurrentRow(2);
    EXPECT_EQ(form->frameStore().editorIndex(), 0) << "a selection on the GIF page changes nothing";

    // Coming back to the editor page opens frame 0 and selects thumbnail 0, whatever was chosen on
    // the GIF page.
    pages->setCurrentIndex(TForm1::ImageEditorPage);
    EXPECT_EQ(form->frameStore().editorIndex(), 0);
    EXPECT_EQ(control<ThumbnailView>(QStringLiteral("ImageEnMView1"))->selectedIndex(), 0);
    auto* editor = qobject_cast<ImageView*>(form->pageContent(TForm1::ImageEditorPage));
    ASSERT_NE(editor, nullptr);
    // imageDifference returns an empty string for matching images; frame 0 was made with seed 1.
    EXPECT_EQ(test::imageDifference(test::patternImage(80, 60, 1), editor->image()), QString());
    finish();
}
