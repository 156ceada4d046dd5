// TForm1's desktop habits: standard shortcuts, files dropped on the window,
// File > "Recent files", and the window's size, position and page kept
// between runs.
#include "app/main_window.h"

#include "app/recent_files.h"
#include "frames/frame_store.h"
#include "frames/frame_store_panel.h"
#include "platform/error.h"
#include "platform/image/image_file.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/file_drop.h"
#include "platform/ui/thumbnail_view.h"
#include "video/open_routing.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>

namespace {

// Section of the SettingsStore that restoreWindowState and saveWindowState share for the window's
// geometry and page.
const QString kWindowSection = QStringLiteral("Window");

struct MenuShortcut {
    const char* name;   // the menu item's designer name
    QKeyCombination keys;
};

// addShortcuts looks each name up among the menu bar's actions and uses the result directly, so
// every name here has to belong to an action already built when it runs.
constexpr MenuShortcut kMenuShortcuts[] = {
    {"Open1", Qt::CTRL | Qt::Key_O},  {"Saveframes1", Qt::CTRL | Qt::Key_S}, {"Print1", Qt::CTRL | Qt::Key_P},
    {"Exit1", Qt::CTRL | Qt::Key_Q},  {"Content1", QKeyCombination(Qt::Key_F1)},
};

} // namespace

// A picture joins the frame store under its complete base name: "shots/cat.v2.png" becomes the
// frame "cat.v2". Pictures never touch "Recent files" or the current source file.
void TForm1::openFile(const QString& path)
{
    // Drops and menu entries run from the event loop: nothing may escape.
    try {
        if (RouteOpenedFile(path) == OpenTarget::Picture) {
            frameStore_->addFrame(ImageFile::load(path), QFileInfo(path).completeBaseName());
            return;
        }
        // The source file and "Recent files" are updated before `mediaOpener` runs, so both change
        // even when no opener is installed or the opener throws.
        currentSourceFile = path;
        recentFiles_->add(path);
        fillRecentFilesMenu();
        if (mediaOpener)
            mediaOpener(path);
    } catch (const KelvaraError& failure) {
        dialogs_.error(failure.message());
    }
}

void TForm1::addShortcuts()
{
    for (const MenuShortcut& shortcut : kMenuShortcuts)
        menuBar()->findChild<QAction*>(QString::fromLatin1(shortcut.name))->setShortcut(QKeySequence(shortcut.keys));
    // Delete removes the selected frame while the frames have the focus,
    // through the "Remove" button and its question.
    auto* remove = new QShortcut(QKeySequence::Delete, panel_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // Running the control table first refreshes the Remove button's enabled state, so the click
    // only acts when the rules allow removal at that moment.
    connect(remove, &QShortcut::activated, this, [this] {
        ControlTimerTimer();
        panel_->removeButton()->click();
    });
}

void TForm1::acceptDroppedFiles()
{
    // Only regular files are accepted; each dropped path goes through openFile in the order given,
    // and the drop position is ignored.
    new FileDrop(
        this, [](const QString& path) { return QFileInfo(path).isFile(); },
        [this](const QStringList& paths, QPoint) {
            for (const QString& path : paths)
                openFile(path);
        });
}

void TForm1::buildRecentFilesMenu(QMenu* fileMenu)
{
    recentMenu_ = new QMenu(QStringLiteral("Recent files"), fileMenu);
    recentMenu_->setObjectName(QStringLiteral("Recentfiles1"));
    // The submenu goes right after "OpenDVD1": with [Open, OpenDVD, Save] `after` is 2, so it
    // lands before Save. If OpenDVD is last, `after` equals the size and the submenu is appended.
    // If OpenDVD is missing, indexOf gives -1, so `after` is 0 and the submenu goes first.
    QAction* openDvd = fileMenu->findChild<QAction*>(QStringLiteral("OpenDVD1"));
    const QList<QAction*> items = fileMenu->actions();
    const qsizetype after = items.indexOf(openDvd) + 1;
    fileMenu->insertMenu(after < items.size() ? items.at(after) : nullptr, recentMenu_);
    // Files deleted since the last look leave the list when the menu opens.
    connect(fileMenu, &QMenu::aboutToShow, this, &TForm1::fillRecentFilesMenu);
    fillRecentFilesMenu();
}

void TForm1::fillRecentFilesMenu()
{
    // clear() deletes the actions the menu created with addAction, and their triggered connections
    // go with them.
    recentMenu_->clear();
    const QStringList files = recentFiles_->files();
    for (int i = 0; i < files.size(); ++i) {
        // The file name's '&' is doubled, so "R&D.avi" shows as written instead of marking D as
        // its key.
        const QString path = files.at(i);
        // "&1 clip.avi" ... "1&0 clip.gif": a digit to choose it by keyboard.
        const QString label = QStringLiteral("%1 %2").arg(i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0"),
                                                          QFileInfo(path).fileName().replace(u'&', QStringLiteral("&&")));
        QAction* action = recentMenu_->addAction(label);
        action->setToolTip(path);
        action->setData(path);
        // The path is captured by value. Opening a video from here moves it to the head of the
        // list through openFile.
        connect(action, &QAction::triggered, this, [this, path] { openFile(path); });
    }
    // An empty list leaves the submenu disabled rather than opening to nothing.
    recentMenu_->setEnabled(!files.isEmpty());
}

void TForm1::restoreWindowState()
{
    // Geometry is kept as base64 text; when it is absent, the decoded array is empty and the
    // default size and position stay.
    const QByteArray geometry = QByteArray::fromBase64(store_.readText(kWindowSection, QStringLiteral("Geometry"), {}).toLatin1());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    // Only the GIF animator index is applied; any other stored number, such as 5, leaves the
    // "Image Editor" page showing.
    const int page = store_.readInteger(kWindowSection, QStringLiteral("Page"), ImageEditorPage);
    if (page == GifAnimatorPage)
        pages_->setCurrentIndex(page);
}

void TForm1::saveWindowState()
{
    store_.writeText(kWindowSection, QStringLiteral("Geometry"), QString::fromLatin1(saveGeometry().toBase64()));
    store_.writeInteger(kWindowSection, QStringLiteral("Page"), pages_->currentIndex());
}
