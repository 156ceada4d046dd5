// The GIF page's long jobs stopped with Escape while they run: a job that
// adds frames (transition "Add", "Open GIF") takes them back, so the project
// and the work folder are as before; a job that writes or rewrites files
// (split, resize all) keeps the files it finished and says how many.
#include "frames/frame_store.h"
#include "frames/image_size_dialog.h"
#include "gif/gif_page.h"
#include "gif/gif_project.h"
#include "gif/image_series_dialog.h"
#include "scripted_dialogs.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QCheckBox>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Groups everything one page needs for a single case. Members are built in declaration order, so
// the store exists before `project{store}`, and project, dialogs, progress and series exist before
// `page`. Moving a line up or down would hand the page references to objects not yet constructed.
struct Page {
    test::ScratchDir work;
    test::ScratchDir files;
    ScriptedDialogs dialogs;
    FrameStore store;
    GifProject project{store};
    QProgressBar progress;
    TForm22 series{dialogs};
    GifAnimatorPage page{project, dialogs, &progress, series};

    Page()
    {
        // The work folder is created on disk first. The store is then given its path with a
        // trailing slash appended.
        QDir().mkpath(work.file(QStringLiteral("work")));
        store.setWorkFolder(work.file(QStringLiteral("work")) + u'/');
        page.show();
        // Five 97x61 pattern frames with seeds 1 to 5. This count of five is the "of 5" in the
        // stop reports the second test expects.
        for (int i = 0; i < 5; ++i)
            store.addFrame(test::patternImage(97, 61, quint32(i + 1)), QStringLiteral("f%1").arg(i));
        click("SpeedButton23");  // the captured frames become the project
        // Makes row 1 current, so each case starts with a frame selected.
        page.findChild<QListWidget*>(QStringLiteral("ListBox3"))->setCurrentRow(1);
    }
    void click(const char* name) { page.findChild<QAbstractButton*>(QLatin1String(name))->click(); }
    // Sorted by name, so comparing the list before and after a job catches any file added or
    // removed, whatever order they were written in.
    QStringList workFiles() const { return QDir(work.file(QStringLiteral("work"))).entryList(QDir::Files, QDir::Name); }
    // Escape on the page's list, as soon as the events run.
    void escapeSoon()
    {
        // A zero-delay single shot only runs when the event loop next turns, which is while the
        // running job processes events, not at the moment of the call. Passing `&page` as context
        // drops the shot if the page is gone first.
        QTimer::singleShot(0, &page, [this] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent synchronously to the frame list, where the page is expected to hear Escape.
            QApplication::sendEvent(page.findChild<QListWidget*>(QStringLiteral("ListBox3")), &escape);
        });
    }
    // Escape once the bar first moves.
    void escapeWhenUnderWay()
    {
        // `sent` lives in the mutable lambda, so only the first positive value schedules Escape.
        // Values of 0, such as a reset, never do. The connection ends with the page.
        QObject::connect(&progress, &QProgressBar::valueChanged, &page, [this, sent = false](int value) mutable {
            if (value > 0 && !sent) {
                sent = true;
                escapeSoon();
            }
        });
    }
};

} // namespace

// Stopping a job that adds frames must leave NumGif and the work folder exactly as they were, with
// no error or information dialog.
TEST(GifPageStop, AJobThatAddsFramesTakesThemBackWhenStopped)
{
    test::ScratchDir source;
    const QString gif = source.file(QStringLiteral("clip.gif"));
    // ffmpeg renders six 97x61 frames of its lavfi test source into a GIF. The case needs a real
    // multi-frame file for "Open GIF" to import.
    ASSERT_TRUE(test::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc2=size=97x61:rate=5"), QStringLiteral("-frames:v"),
                                 QStringLiteral("6"), gif}));
    struct Case {
        const char* what;
        std::function<void(Page&)> run;
    };
    const Case cases[] = {
        {"transition Add",
         [](Page& p) {
             // Armed before the click, because the click runs the whole job before returning.
             p.escapeWhenUnderWay();
             p.click("btAddTransition");
         }},
        {"Open GIF",
         [&gif](Page& p) {
             // The hook fires once the GIF file is opened, so Escape lands during the import that
             // follows it.
             p.page.gifOpened = [&p](const QString&) { p.escapeSoon(); };
             // The answer is queued before the click, because the open dialog is asked for inside
             // it.
             p.dialogs.answerOpenFile(gif);
             p.click("SpeedButton8");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh page per case, so frames or files left by one case cannot leak into the other.
        Page p;
        // Snapshots taken after the constructor's five frames, so the comparisons below cover only
        // what the job did.
        const std::vector<int> numbers = p.project.NumGif;
        const QStringList files = p.workFiles();
        c.run(p);
        EXPECT_EQ(p.project.NumGif, numbers);
        EXPECT_EQ(p.workFiles(), files);
        EXPECT_EQ(p.dialogs.texts(ScriptedDialogs::Kind::Error), QStringList());
        EXPECT_EQ(p.dialogs.texts(ScriptedDialogs::Kind::Information), QStringList());
    }
}

// Stopping a job that writes files keeps the files already done. The information dialog reports
// that count, checked against what is actually on disk or in the project.
TEST(GifPageStop, AJobThatWritesFilesKeepsThoseFinishedAndSaysHowMany)
{
    struct Case {
        const char* what;
        std::function<void(Page&)> run;
        const char* report;  // with the count of files finished
        std::function<int(Page&)> finished;
    };
    const Case cases[] = {
        {"split",
         [](Page& p) {
             // The save dialog answers part.png inside the scratch files folder, which the
             // counting lambda then lists.
             p.dialogs.answerSaveFile(SaveFileAnswer{p.files.file(QStringLiteral("part.png")), 4});
             p.click("SplitGIF");
         },
         "Stopped: %1 of 5 frames saved.",
         [](Page& p) { return int(QDir(p.files.path()).entryList(QDir::Files).size()); }},
        {"resize all",
         [](Page& p) {
             // Fills the size dialog with 49x31 and returns true, so the resize goes ahead.
             p.page.runImageSize = [](TfImageSize& dialog) {
                 dialog.widthEdit()->setText(QStringLiteral("49"));
                 dialog.heightEdit()->setText(QStringLiteral("31"));
                 return true;
             };
             p.click("btResizeAll");
         },
         "Stopped: %1 of 5 frames resized.",
         [](Page& p) {
             // The frames start at 97x61, so any frame now at 49x31 was resized before the stop.
             int resized = 0;
             for (int k = 0; k < p.project.count(); ++k)
                 resized += p.project.framePicture(k)->size() == QSize(49, 31) ? 1 : 0;
             return resized;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page p;
        // Armed before `run`, since the job runs inside the click it makes.
        p.escapeWhenUnderWay();
        c.run(p);
        // The count must be strictly between 0 and 5: at least one file was finished before Escape
        // took effect, and not all of them. It is formatted into the report, so 2 gives "Stopped:
        // 2 of 5 frames saved.".
        const int finished = c.finished(p);
        EXPECT_GT(finished, 0);
        EXPECT_LT(finished, 5);
        EXPECT_EQ(p.dialogs.texts(ScriptedDialogs::Kind::Information),
                  QStringList{QString::fromLatin1(c.report).arg(finished)});
    }
}
