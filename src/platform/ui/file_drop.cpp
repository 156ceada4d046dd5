/*
 * As an event filter on the target, this accepts drag enters and moves as copies only when the
 * data holds a local file the predicate takes. On a drop, it passes the accepted paths and the
 * drop position to the handler from a zero-delay timer.
 */
#include "platform/ui/file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

FileDrop::FileDrop(QWidget* target, Accepts accepts, Handler handler)
    : QObject(target), accepts_(std::move(accepts)), handler_(std::move(handler))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

QStringList FileDrop::acceptedFiles(const QMimeData* data, const Accepts& accepts)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    // URLs that are not local, and files the predicate refuses, are skipped; the dragged order is
    // kept.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && accepts(url.toLocalFile()))
            files << url.toLocalFile();
    }
    return files;
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Returning false leaves the event to the widget itself, so drags carrying no accepted
        // file are not taken here.
        if (acceptedFiles(drag->mimeData(), accepts_).isEmpty())
            return false;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = acceptedFiles(drop->mimeData(), accepts_);
        if (files.isEmpty())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The file manager waits for the drop to finish: open nothing modal inside it.
        QTimer::singleShot(0, this, [this, files, position = drop->position().toPoint()] { handler_(files, position); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
