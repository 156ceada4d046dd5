// A long job that a window runs can be stopped from that window (Escape) and
// holds back the close of its window and of the window that owns it: the
// close asks "Stop <job>?" and, answered Yes, happens once the job has ended.
#include "platform/ui/running_job.h"

#include "scripted_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A window that closes as the program's windows do: not while a job runs.
template <typename Base>
class JobWindow : public Base {
public:
    JobWindow(ScriptedDialogs& dialogs, QWidget* parent = nullptr) : Base(parent), dialogs_(dialogs) {}
    int closes = 0;  // close events that went through

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!CloseAfterRunningJob(this, event, dialogs_))
            return;
        ++closes;
        event->accept();
    }

private:
    ScriptedDialogs& dialogs_;
};

struct JobRun {
    int units = 0;            // units done before the job ended
    bool stopped = false;     // it ended because a stop was requested
    bool visibleAtEnd = false; // the window, as the job's last unit saw it
};

// The shape of every long job: one unit per report, events let through, the
// stop flag read. `atUnit` acts at a given unit, as the user would during the
// job. The job is bounded, so a fault shows as a job that ran to its end.
JobRun runJob(QWidget* window, const QString& name, const std::function<void(int)>& atUnit, int total = 50)
{
    JobRun run;
    RunningJob job(window, name);
    for (; run.units < total; ++run.units) {
        atUnit(run.units);
        QCoreApplication::processEvents();
        if (*job.stopFlag()) {
            run.stopped = true;
            break;
        }
    }
    run.visibleAtEnd = window->isVisible();
    return run;
}

} // namespace

TEST(RunningJob, IsFoundInItsWindowAndInTheWindowsThatOwnItOnlyWhileItRuns)
{
    ScriptedDialogs dialogs;
    JobWindow<QMainWindow> main(dialogs);
    auto* child = new JobWindow<QDialog>(dialogs, &main);
    QWidget other;
    EXPECT_EQ(RunningJob::in(&main), nullptr);
    {
        RunningJob job(child, QStringLiteral("Write AVI"));
        EXPECT_EQ(RunningJob::in(child), &job);
        EXPECT_EQ(RunningJob::in(&main), &job) << "the main window's close must find its windows' jobs";
        EXPECT_EQ(RunningJob::in(&other), nullptr);
        EXPECT_EQ(job.name(), QStringLiteral("Write AVI"));
        EXPECT_FALSE(job.stopRequested());
        job.requestStop();
        EXPECT_TRUE(*job.stopFlag());
    }
    EXPECT_EQ(RunningJob::in(child), nullptr);
    EXPECT_EQ(RunningJob::in(&main), nullptr);
}

// The user closes the window (or the main window that owns it) while the
// job runs. No: the job goes on and the window stays. Yes: the job stops,
// the window stays until the job has ended, then closes by itself.
TEST(RunningJob, CloseDuringTheJobAsksAndClosesOnlyAfterTheJobEnds)
{
    struct Case {
        const char* what;
        bool closeTheMainWindow;
        bool answer;
    };
    const Case cases[] = {
        {"own window, No", false, false},
        {"own window, Yes", false, true},
        {"main window, No", true, false},
        {"main window, Yes", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs dialogs;
        JobWindow<QMainWindow> main(dialogs);
        auto* window = new JobWindow<QDialog>(dialogs, &main);
        main.show();
        window->show();
        QWidget* closed = c.closeTheMainWindow ? static_cast<QWidget*>(&main) : window;
        dialogs.answerConfirm(c.answer);

        const JobRun run = runJob(window, QStringLiteral("Save GIF"), [closed](int unit) {
            if (unit == 3)
                QTimer::singleShot(0, closed, [closed] { closed->close(); });
        });

        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm), QStringList{QStringLiteral("Stop Save GIF?")});
        EXPECT_EQ(run.stopped, c.answer);
        EXPECT_EQ(run.units, c.answer ? 3 : 50) << "the stop is heard in the unit the close came";
        EXPECT_TRUE(run.visibleAtEnd) << "the window stays while its job runs";
        EXPECT_EQ(closed->isVisible(), !c.answer) << "closed as soon as the job ended";
        const int closes = c.closeTheMainWindow ? main.closes : window->closes;
        EXPECT_EQ(closes, c.answer ? 1 : 0);
        EXPECT_EQ(dialogs.unanswered(), 0);
    }
}

// A second close while the job is stopping asks nothing more; nor does a
// close after the user pressed Stop: the window closes when the job ends.
TEST(RunningJob, CloseWhileStoppingClosesAfterTheJobWithoutAsking)
{
    ScriptedDialogs dialogs;
    JobWindow<QDialog> window(dialogs);
    window.show();
    dialogs.answerConfirm(true);
    const JobRun run = runJob(&window, QStringLiteral("Apply All"), [&window](int unit) {
        if (unit != 1)
            return;
        QTimer::singleShot(0, &window, [&window] { window.close(); });
        QTimer::singleShot(0, &window, [&window] { window.close(); });
    });
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm).size(), 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.closes, 1);
    EXPECT_TRUE(run.stopped);

    window.show();
    dialogs.clear();
    runJob(&window, QStringLiteral("Apply All"), [&window](int unit) {
        if (unit == 1) {
            RunningJob::in(&window)->requestStop(); // the Stop button
            QTimer::singleShot(0, &window, [&window] { window.close(); });
        }
    });
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_FALSE(window.isVisible());
}

// Escape pressed on any control of the job's window stops the job, and
// nothing else: the dialog is not rejected. Escape in another window leaves
// the job alone and keeps its own meaning there.
TEST(RunningJob, EscapeInTheWindowStopsTheJobAndOnlyThere)
{
    ScriptedDialogs dialogs;
    JobWindow<QDialog> window(dialogs);
    auto* field = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    QDialog other;
    window.show();
    other.show();

    bool rejected = false;
    QObject::connect(&window, &QDialog::rejected, [&rejected] { rejected = true; });
    const JobRun escaped = runJob(&window, QStringLiteral("Write AVI"), [field](int unit) {
        if (unit == 2)
            QTest::keyClick(field, Qt::Key_Escape);
    });
    EXPECT_TRUE(escaped.stopped);
    EXPECT_EQ(escaped.units, 2);
    EXPECT_FALSE(rejected);
    EXPECT_TRUE(window.isVisible());

    bool otherRejected = false;
    QObject::connect(&other, &QDialog::rejected, [&otherRejected] { otherRejected = true; });
    const JobRun elsewhere = runJob(&window, QStringLiteral("Write AVI"), [&other](int unit) {
        if (unit == 2)
            QTest::keyClick(&other, Qt::Key_Escape);
    });
    EXPECT_FALSE(elsewhere.stopped);
    EXPECT_TRUE(otherRejected);

    // Without a job, Escape is the dialog's again.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(rejected);
}

// What a signal does: every job stops, and the window closes after the last
// one without a question; a window without jobs closes at once.
TEST(RunningJob, StopJobsThenCloseStopsNestedJobsAndClosesAfterTheLast)
{
    ScriptedDialogs dialogs;
    JobWindow<QMainWindow> main(dialogs);
    auto* creator = new JobWindow<QDialog>(dialogs, &main);
    auto* preview = new JobWindow<QDialog>(dialogs, &main);
    main.show();
    creator->show();
    preview->show();

    JobRun inner;
    const JobRun outer = runJob(creator, QStringLiteral("Write AVI"), [&](int unit) {
        if (unit != 1)
            return;
        inner = runJob(preview, QStringLiteral("Preview"), [&](int innerUnit) {
            if (innerUnit == 2)
                StopJobsThenClose(&main);
        });
        EXPECT_TRUE(main.isVisible()) << "the outer job still runs";
    });
    EXPECT_TRUE(inner.stopped);
    EXPECT_TRUE(outer.stopped);
    EXPECT_EQ(outer.units, 1);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(main.closes, 1);
    EXPECT_TRUE(dialogs.texts().isEmpty());

    JobWindow<QDialog> idle(dialogs);
    idle.show();
    StopJobsThenClose(&idle);
    EXPECT_FALSE(idle.isVisible());
}

// The Stop beside the progress: shown while the job runs, pressing it stops
// the job (and it turns disabled at once), then it is as it was before. A
// window with a Stop of its own uses that one instead of the generic one.
TEST(RunningJob, StopButtonShowsWhileTheJobRunsAndStopsIt)
{
    ScriptedDialogs dialogs;
    JobWindow<QMainWindow> main(dialogs);
    auto* central = new QWidget;
    auto* generic = new JobStopButton(central);
    auto* own = new QPushButton(QStringLiteral("Cancel"), central);
    own->setEnabled(false);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(generic);
    layout->addWidget(own);
    main.setCentralWidget(central);
    auto* child = new JobWindow<QDialog>(dialogs, &main);
    main.show();
    EXPECT_FALSE(generic->isVisible());

    struct Seen {
        bool visible = false;
        bool enabled = false;
        bool enabledAfterPress = true;
    };
    const auto runPressing = [&](QAbstractButton* button, bool ownButton) {
        Seen seen;
        const JobRun run = runJob(&main, QStringLiteral("Apply All"), [&](int unit) {
            if (unit == 0 && ownButton)
                RunningJob::in(&main)->setStopButton(own);
            if (unit == 1) {
                seen.visible = button->isVisible();
                seen.enabled = button->isEnabled();
                QTest::mouseClick(button, Qt::LeftButton);
                seen.enabledAfterPress = button->isEnabled();
            }
        });
        EXPECT_TRUE(run.stopped);
        EXPECT_EQ(run.units, 1);
        return seen;
    };

    const Seen genericSeen = runPressing(generic, false);
    EXPECT_TRUE(genericSeen.visible);
    EXPECT_TRUE(genericSeen.enabled);
    EXPECT_FALSE(genericSeen.enabledAfterPress);
    EXPECT_FALSE(generic->isVisible()) << "hidden again after the job";

    const Seen ownSeen = runPressing(own, true);
    EXPECT_TRUE(ownSeen.enabled);
    EXPECT_FALSE(generic->isVisible()) << "the window's own Stop replaces the generic one";
    EXPECT_FALSE(own->isEnabled()) << "put back as it was";
    EXPECT_TRUE(own->isVisible());

    // A job of another window leaves this window's Stop alone.
    bool shownForChild = true;
    runJob(child, QStringLiteral("Write AVI"), [&](int) { shownForChild = generic->isVisible(); }, 3);
    EXPECT_FALSE(shownForChild);
}
