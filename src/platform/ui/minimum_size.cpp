#include "platform/ui/minimum_size.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace {

class MinimumSizeKeeper : public QObject {
public:
    MinimumSizeKeeper(QWidget& window, QSize designed) : QObject(&window), window_(window), designed_(designed)
    {
        keep();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The layout's need can change after start-up (a page filled in, a
        // control shown): the minimum follows it. The check runs once the
        // event is through, so the window's own handlers see the sizes in
        // the order they happen.
        const QEvent::Type type = event->type();
        if (watched == &window_ && !pending_
            && (type == QEvent::Resize || type == QEvent::LayoutRequest || type == QEvent::Show)) {
            pending_ = true;
            QMetaObject::invokeMethod(this, &MinimumSizeKeeper::keep, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void keep()
    {
        pending_ = false;
        const QSize minimum = designed_.expandedTo(window_.minimumSizeHint());
        if (window_.minimumSize() != minimum)
            window_.setMinimumSize(minimum);
        const QSize kept = window_.size().expandedTo(minimum);
        if (kept != window_.size())
            window_.resize(kept);
    }

    QWidget& window_;
    QSize designed_;
    bool pending_ = false;
};

} // namespace

void KeepMinimumSize(QWidget& window, int designedWidth, int designedHeight)
{
    if (QLayout* layout = window.layout())
        layout->activate();
    window.installEventFilter(new MinimumSizeKeeper(window, QSize(designedWidth, designedHeight)));
}
