/*
 * Builds the capture window's four modal dialogs on FormDialog. The source and format dialogs open
 * the V4L2 device themselves. Control editors write each change to the device immediately. Inputs,
 * formats, zoom and compressor take effect only through the values handed back, or set, after the
 * dialog is accepted. In the format dialog, a change of pixel format refills the sizes, and a
 * change of size refills the rates.
 */
#include "capture/capture_dialogs.h"

#include "avi/avi_writer.h"
#include "avi/compressor_dialog.h"
#include "platform/devices/v4l2_device.h"
#include "platform/error.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// A dialog with a form of rows and OK / Cancel below.
struct FormDialog {
    // The dialog lives on the caller's stack; every widget put into the layouts is reparented to
    // it and destroyed when the FormDialog goes out of scope.
    QDialog dialog;
    QFormLayout* rows;

    FormDialog(const QString& title, QWidget* parent) : dialog(parent), rows(new QFormLayout)
    {
        dialog.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(rows);
        layout->addWidget(OkCancelButtons(dialog));
    }
};

QWidget* controlEditor(V4l2Device& device, const V4l2Control& control)
{
    // apply holds the device by reference, so the device must outlive the editor. ShowSourceDialog
    // declares the device before the form, so the form and its editors are destroyed first.
    const auto apply = [&device, id = control.id](int value) { device.setControl(id, value); };
    switch (control.kind) {
    case V4l2Control::Kind::Boolean: {
        auto* box = new QCheckBox;
        box->setChecked(control.value != 0);
        QObject::connect(box, &QCheckBox::toggled, box, [apply](bool on) { apply(on ? 1 : 0); });
        return box;
    }
    case V4l2Control::Kind::Menu: {
        auto* list = new QComboBox;
        for (const auto& [value, text] : control.menu)
            list->addItem(text, value);
        // A current value missing from the menu gives findData −1, and the first entry is shown.
        list->setCurrentIndex(std::max(0, list->findData(control.value)));
        // activated fires only on a user's choice, not on setCurrentIndex above, so filling the
        // list sends nothing to the device.
        QObject::connect(list, &QComboBox::activated, list, [apply, list](int index) { apply(list->itemData(index).toInt()); });
        return list;
    }
    // Integer controls, and any kind not handled above, get the slider.
    case V4l2Control::Kind::Integer:
        break;
    }
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(control.minimum, control.maximum);
    slider->setSingleStep(control.step);
    // A page step is a tenth of the range but never less than one step; for 0…255 with step 1 it
    // is 25.
    slider->setPageStep(std::max(control.step, (control.maximum - control.minimum) / 10));
    slider->setValue(control.value);
    // The value is set before connecting, so the slider does not write the device's own value
    // back.
    QObject::connect(slider, &QSlider::valueChanged, slider, apply);
    return slider;
}

// A code from the writer's own list; one it no longer takes leaves none chosen.
void selectCompressor(AviWriter& writer, const QString& code)
{
    try {
        writer.SelectCompressor(code);
    } catch (const KelvaraError&) {
        writer.SelectCompressor(QString());
    }
}

} // namespace

std::optional<int> ShowSourceDialog(const QString& devicePath, int currentInput, Dialogs& dialogs, QWidget* parent)
{
    V4l2Device device;
    if (!device.open(devicePath)) {
        dialogs.error(device.errorText());
        return std::nullopt;
    }
    FormDialog form(QStringLiteral("Video Source"), parent);
    auto* inputs = new QComboBox;
    inputs->setObjectName(QStringLiteral("Inputs"));
    for (const V4l2Input& input : device.inputs())
        inputs->addItem(input.name, input.index);
    // A negative currentInput means none is known yet; the device's current input is asked for
    // instead, and 0 is used when it has none.
    const int active = currentInput >= 0 ? currentInput : device.currentInput().value_or(0);
    inputs->setCurrentIndex(std::max(0, inputs->findData(active)));
    form.rows->addRow(QStringLiteral("Input:"), inputs);
    for (const V4l2Control& control : device.controls()) {
        QWidget* editor = controlEditor(device, control);
        editor->setObjectName(control.name);
        form.rows->addRow(control.name + QLatin1Char(':'), editor);
    }
    // Control changes made before a cancel have already reached the device and are kept.
    if (form.dialog.exec() != QDialog::Accepted || inputs->count() == 0)
        return std::nullopt;
    const int chosen = inputs->currentData().toInt();
    return chosen != active ? std::optional<int>(chosen) : std::nullopt;
}

std::optional<CaptureRequest> ShowFormatDialog(const QString& devicePath, const CaptureRequest& current,
                                               QSize currentSize, Dialogs& dialogs, QWidget* parent)
{
    std::vector<V4l2Format> formats;
    {
        V4l2Device device;
        if (!device.open(devicePath)) {
            dialogs.error(device.errorText());
            return std::nullopt;
        }
        formats = device.formats();
    }
    FormDialog form(QStringLiteral("Video Format"), parent);
    auto* formatList = new QComboBox;
    formatList->setObjectName(QStringLiteral("PixelFormat"));
    auto* sizeList = new QComboBox;
    sizeList->setObjectName(QStringLiteral("FrameSize"));
    auto* rateList = new QComboBox;
    rateList->setObjectName(QStringLiteral("FrameRate"));
    for (const V4l2Format& format : formats)
        formatList->addItem(QStringLiteral("%1 (%2)").arg(format.code, format.description), format.code);
    // List positions index formats directly, which holds because the lists are filled in the same
    // order as the vectors. Rates such as 30000/1001 are left out.
    const auto fillRates = [&] {
        // Clearing first means repeated runs, as the size list is cleared and refilled, leave one
        // copy of each rate.
        rateList->clear();
        const int f = formatList->currentIndex(), s = sizeList->currentIndex();
        if (f < 0 || s < 0)
            return;
        for (const FrameRate& rate : formats[size_t(f)].sizes[size_t(s)].rates)
            if (rate.denominator == 1)   // the capture input takes whole rates
                rateList->addItem(rate.text(), rate.numerator);
    };
    const auto fillSizes = [&] {
        sizeList->clear();
        const int f = formatList->currentIndex();
        if (f < 0)
            return;
        for (const V4l2FrameSize& size : formats[size_t(f)].sizes)
            sizeList->addItem(QStringLiteral("%1x%2").arg(size.size.width()).arg(size.size.height()), size.size);
        // A size missing from the list falls back to the first one.
        sizeList->setCurrentIndex(std::max(0, sizeList->findData(currentSize)));
        fillRates();
    };
    // The connections are made only after this first fill, so setting up the lists calls each
    // refill once.
    formatList->setCurrentIndex(std::max(0, formatList->findData(current.pixelFormat)));
    fillSizes();
    QObject::connect(formatList, &QComboBox::currentIndexChanged, formatList, fillSizes);
    QObject::connect(sizeList, &QComboBox::currentIndexChanged, sizeList, fillRates);
    form.rows->addRow(QStringLiteral("Pixel format:"), formatList);
    form.rows->addRow(QStringLiteral("Size:"), sizeList);
    form.rows->addRow(QStringLiteral("Frame rate:"), rateList);
    if (form.dialog.exec() != QDialog::Accepted || formatList->currentIndex() < 0)
        return std::nullopt;
    // Starting from a copy of current keeps every field the dialog does not show.
    CaptureRequest request = current;
    request.pixelFormat = formatList->currentData().toString();
    request.size = sizeList->currentData().toSize();
    // A size with no whole rate leaves the rate list empty, and 0 is returned as the rate.
    request.frameRate = rateList->currentIndex() >= 0 ? rateList->currentData().toInt() : 0;
    return request;
}

void ShowDisplayDialog(ImageView& view, QWidget* parent)
{
    FormDialog form(QStringLiteral("Video Display"), parent);
    auto* zoom = new QComboBox;
    zoom->setObjectName(QStringLiteral("Zoom"));
    for (const int percent : {50, 100, 200})
        zoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    // A zoom not in the list shows 50%.
    zoom->setCurrentIndex(std::max(0, zoom->findData(int(view.zoom()))));
    form.rows->addRow(QStringLiteral("Zoom:"), zoom);
    if (form.dialog.exec() == QDialog::Accepted)
        view.setZoom(zoom->currentData().toInt());
}

void ShowCompressionDialog(AviWriter& writer, QSize size, QWidget* parent)
{
    // The size is set before ListCompressors so the list is for pictures of this size.
    writer.Width = size.width();
    writer.Height = size.height();
    FormDialog form(QStringLiteral("Video Compression"), parent);
    auto* list = new QComboBox;
    list->setObjectName(QStringLiteral("Compressor"));
    const QStringList entries = writer.ListCompressors();
    list->addItems(entries);
    // Entries after the first read "FOURCC name"; the first is "No Compression".
    const auto codeOf = [&entries](int index) { return index <= 0 ? QString() : entries[index].left(4).trimmed(); };
    // When several entries match, the last one is selected; with no match the first entry ("No
    // Compression") stays selected.
    for (int i = 0; i < entries.size(); ++i)
        if (codeOf(i) == writer.CompressorCode)
            list->setCurrentIndex(i);
    auto* configure = new QPushButton(QStringLiteral("Configure..."));
    configure->setObjectName(QStringLiteral("Configure"));
    // Configure first selects the shown entry, so the settings dialog is for the compressor on
    // screen. The lambda's references stay valid because it can run only during exec below.
    QObject::connect(configure, &QPushButton::clicked, configure, [&] {
        selectCompressor(writer, codeOf(list->currentIndex()));
        ConfigureCompressor(writer, &form.dialog);
    });
    auto* row = new QHBoxLayout;
    row->addWidget(list, 1);
    row->addWidget(configure);
    form.rows->addRow(QStringLiteral("Compressor:"), row);
    // On cancel the code saved here is selected again, undoing a selection made by Configure.
    const QString before = writer.CompressorCode;
    selectCompressor(writer, form.dialog.exec() == QDialog::Accepted ? codeOf(list->currentIndex()) : before);
}
