// The windows with a minimum size keep it, and every control stays whole and
// inside the window, also when the window is made smaller from outside (a
// window manager that ignores the size hint, or none at all), as the native
// window is resized here without asking the widget.
#include "app/avi_creator_wiring.h"
#include "app/gif_animator_wiring.h"
#include "app/image_editor_wiring.h"
#include "app/main_window.h"
#include "avi/avi_creator.h"
#include "capture/capture_rules.h"
#include "capture/motion_detector_form.h"
#include "capture/video_capture_form.h"
#include "platform/settings/app_settings.h"
#include "platform/settings/settings_store.h"
#include "video/dvd_window.h"
#include "video/video_window.h"

#include "../video/recording_doubles.h"
#include "scripted_dialogs.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Controls that are shown but cut off by the window's edge or squeezed to
// nothing, named for the failure message.
QStringList cutOffControls(QWidget& window)
{
    QStringList problems;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&window) || control->objectName().isEmpty())
            continue;
        const QRect area(control->mapTo(&window, QPoint(0, 0)), control->size());
        if (area.isEmpty() || !window.rect().contains(area))
            problems << QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                            .arg(control->objectName())
                            .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())
                            .arg(window.width()).arg(window.height());
    }
    return problems;
}

// Shrinks the native window as a window manager would, past the widget.
void shrinkFromOutside(QWidget& window, QSize size)
{
    window.windowHandle()->resize(size);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

struct Fixture {
    test::ScratchDir documents;
    test::ScratchDir config;
    ScriptedDialogs dialogs;
    SettingsStore store{config.file(QStringLiteral("Kelvara 7.7.ini"))};
    AppSettings settings;
    RecordingSink sink;
    SystemClock clock;
};

struct Case {
    const char* name;
    QSize designedMinimum;   // what the window promises at least
    std::function<std::unique_ptr<QWidget>(Fixture&)> make;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class WindowMinimumSize : public ::testing::TestWithParam<Case> {};

TEST_P(WindowMinimumSize, HoldsAndKeepsEveryControlInside)
{
    Fixture fixture;
    const Case& c = GetParam();
    std::unique_ptr<QWidget> window = c.make(fixture);
    window->show();
    // Pages replaced while the window was built are gone for good.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_TRUE(test::waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    const QSize minimum = window->minimumSize();
    EXPECT_GE(minimum.width(), c.designedMinimum.width());
    EXPECT_GE(minimum.height(), c.designedMinimum.height());
    EXPECT_EQ(minimum, minimum.expandedTo(window->minimumSizeHint())) << "the layout needs more than the minimum";

    // Every page of a window with pages is checked at the smallest size.
    auto* pages = window->findChild<QTabWidget*>();
    for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
        if (pages)
            pages->setCurrentIndex(page);
        for (const QSize attempt : {QSize(300, 200), QSize(minimum.width() - 1, minimum.height() + 50),
                                    QSize(minimum.width() + 50, minimum.height() - 1)}) {
            shrinkFromOutside(*window, attempt);
            EXPECT_GE(window->width(), minimum.width()) << attempt.width() << 'x' << attempt.height();
            EXPECT_GE(window->height(), minimum.height()) << attempt.width() << 'x' << attempt.height();
            EXPECT_EQ(cutOffControls(*window).join(QStringLiteral("; ")).toStdString(), "") << c.name << " page " << page;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowMinimumSize,
    ::testing::Values(
        Case{"MainWindow", {800, 500},
             [](Fixture& f) -> std::unique_ptr<QWidget> {
                 auto form = std::make_unique<TForm1>(f.dialogs, f.store, f.documents.path());
                 InstallImageEditor(*form);
                 InstallGifAnimator(*form);
                 return form;
             }},
        Case{"VideoWindow", {695, 0},
             [](Fixture& f) -> std::unique_ptr<QWidget> {
                 return std::make_unique<Tform_video>(f.sink, f.settings, f.dialogs);
             }},
        Case{"AviCreator", {750, 530},
             [](Fixture& f) -> std::unique_ptr<QWidget> {
                 return std::make_unique<TfAviCreator>(f.dialogs, f.store, [] { return SlideDefaults{1, 2, 1}; },
                                                       nullptr);
             }},
        Case{"DvdWindow", {720, 570},
             [](Fixture& f) -> std::unique_ptr<QWidget> { return std::make_unique<TfDVD>(f.sink, f.dialogs); }},
        Case{"VideoCapture", {680, 300},
             [](Fixture& f) -> std::unique_ptr<QWidget> {
                 return std::make_unique<TVideoCapForm>(f.sink, f.settings, f.dialogs, f.clock);
             }},
        Case{"MotionDetector", {700, 500},
             [](Fixture& f) -> std::unique_ptr<QWidget> {
                 return std::make_unique<TMotionDetForm>(
                     f.dialogs, [] { return std::vector<CaptureSource>{}; }, [] { return QDateTime(); });
             }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
