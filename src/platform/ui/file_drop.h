#pragma once
// Files dropped from the desktop's file manager onto a widget. A FileDrop
// watches one widget (for an item view, its viewport, so that positions are
// in the items' coordinates): it takes a drag that carries at least one local
// file it accepts, and on the drop hands the accepted files, in order, and the
// drop position to its handler. The handler runs once the drag-and-drop has
// finished, so it may open windows and message boxes.
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

class FileDrop : public QObject {
public:
    using Accepts = std::function<bool(const QString& path)>;
    using Handler = std::function<void(const QStringList& paths, QPoint position)>;

    // Becomes a child of `target` and makes it take drops.
    FileDrop(QWidget* target, Accepts accepts, Handler handler);

    // The local files among the dragged data that `accepts` takes.
    static QStringList acceptedFiles(const QMimeData* data, const Accepts& accepts);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Accepts accepts_;
    Handler handler_;
};
