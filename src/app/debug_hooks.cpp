#include "app/debug_hooks.h"

#include "app/main_window.h"
#include "app/options_dialog.h"
#include "app/about_box.h"
#include "frames/frame_store.h"
#include "platform/ui/thumbnail_view.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>

namespace {

// A colourful test card with its number, like a frame grabbed from video.
QImage demoFrame(int number)
{
    QImage picture(640, 360, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 640, 360);
    gradient.setColorAt(0, QColor::fromHsv((number * 47) % 360, 160, 230));
    gradient.setColorAt(1, QColor::fromHsv((number * 47 + 120) % 360, 200, 120));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(QPoint(320, 180), 120, 120);
    QFont font = painter.font();
    font.setPixelSize(120);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(number + 1));
    return picture;
}

void saveAndQuit(QWidget& widget, const QString& file)
{
    widget.grab().save(file);
    QTimer::singleShot(0, qApp, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            window->close();
        QApplication::quit();
    });
}

} // namespace

void RunDebugHooks(TForm1& form)
{
    const int frames = qEnvironmentVariableIntValue("KELVARA_DEMO_FRAMES");
    for (int i = 0; i < frames; ++i)
        form.frameStore().addFrame(demoFrame(i), QStringLiteral("clip_avi_00-00-%1-00").arg(i * 5, 2, 10, QLatin1Char('0')));

    if (qEnvironmentVariableIsSet("KELVARA_SCREENSHOT_SELECT")) {
        // As if the user clicked the thumbnail.
        if (auto* view = form.findChild<ThumbnailView*>(QStringLiteral("ImageEnMView1")))
            view->setCurrentRow(qEnvironmentVariableIntValue("KELVARA_SCREENSHOT_SELECT"));
    }
    if (qEnvironmentVariableIsSet("KELVARA_SCREENSHOT_PAGE")) {
        const int page = qEnvironmentVariableIntValue("KELVARA_SCREENSHOT_PAGE");
        if (auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl2")))
            pages->setCurrentIndex(page);
        if (auto* pages = form.options().findChild<QTabWidget*>(QStringLiteral("PageControl1")))
            pages->setCurrentIndex(page);
    }
    const QString aboutShot = qEnvironmentVariable("KELVARA_SCREENSHOT_ABOUT");
    if (!aboutShot.isEmpty()) {
        form.aboutBox().show();
        QTimer::singleShot(800, &form, [&form, aboutShot] { saveAndQuit(form.aboutBox(), aboutShot); });
        return;
    }
    const QString mainShot = qEnvironmentVariable("KELVARA_SCREENSHOT");
    const QString optionsShot = qEnvironmentVariable("KELVARA_SCREENSHOT_OPTIONS");
    if (!optionsShot.isEmpty()) {
        form.options().show();
        QTimer::singleShot(800, &form, [&form, optionsShot] { saveAndQuit(form.options(), optionsShot); });
    } else if (!mainShot.isEmpty()) {
        QTimer::singleShot(800, &form, [&form, mainShot] { saveAndQuit(form, mainShot); });
    }
}
