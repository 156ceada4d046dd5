#pragma once
// The device's own dialogs of the capture window: "Source..." (the V4L2
// inputs and the controls as sliders), "Format..." (pixel format, size and
// rate), "Display..." (how the view shows the picture) and "Compression..."
// (the AVI writer's compressor list and the chosen compressor's settings).
// Each is modal over `parent`; changes to controls take effect at once,
// everything else when the dialog is accepted.
#include "platform/media/capture/live_capture.h"

#include <QSize>
#include <optional>

class AviWriter;
class Dialogs;
class ImageView;
class QWidget;

// The input chosen when it differs from `currentInput`; nullopt otherwise
// (also when the device cannot be opened, which is reported).
std::optional<int> ShowSourceDialog(const QString& devicePath, int currentInput, Dialogs& dialogs, QWidget* parent);

// The format chosen; nullopt when cancelled or the device cannot be opened.
std::optional<CaptureRequest> ShowFormatDialog(const QString& devicePath, const CaptureRequest& current,
                                               QSize currentSize, Dialogs& dialogs, QWidget* parent);

// The view's zoom.
void ShowDisplayDialog(ImageView& view, QWidget* parent);

// The compressor for recordings, from the writer's list for pictures of
// `size`; its settings through the writer's settings dialog.
void ShowCompressionDialog(AviWriter& writer, QSize size, QWidget* parent);
