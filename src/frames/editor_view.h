#pragma once
// The image editor's preview view (FrameEditor): the picture drawn from the
// top-left corner at a zoom, grey around it, scroll bars as needed, and a
// selection rectangle the mouse can draw while selecting is on.
#include <QImage>
#include <QRect>
#include <QScrollArea>

class EditorCanvas;

class EditorView : public QScrollArea {
    Q_OBJECT
public:
    explicit EditorView(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const;
    // Fills the view with its background: no picture.
    void blank();

    void setZoom(int percent);
    int zoom() const;

    // Whether dragging the mouse draws a selection.
    void setSelecting(bool on);
    bool selecting() const;

    // The selection in picture pixels (inclusive bounds), empty when none.
    bool hasSelection() const;
    QRect selection() const;
    void setSelection(const QRect& rect);
    void clearSelection();

    static QColor background() { return {128, 128, 128}; }

signals:
    void mousePressed();
    void mouseMoved();
    void mouseReleased();

private:
    EditorCanvas* canvas_;
};
