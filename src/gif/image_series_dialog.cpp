/*
 * Implements the series picker. A folder tree drives a file list whose rows pass through a filter
 * proxy that admits folders and files of the chosen picture type. A click previews the first
 * selected file, and Add copies the selected paths, in list order, into the series list that
 * paths() returns. setFolder keeps the tree and the file list on one folder and resets
 * listingReady_, which is set again only when that folder's listing arrives. A half-second timer
 * enables Add, Remove and Clear All only when they have something to act on.
 */
#include "gif/image_series_dialog.h"

#include "platform/error.h"
#include "platform/image/image_file.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr QSize kPreviewSize(200, 151);

// Turns bare extensions into the dotted form SeriesFilterAdmits compares with, e.g. "tif" becomes
// ".tif".
QStringList dotted(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list << QLatin1Char('.') + QLatin1String(name);
    return list;
}

// The file list asks, for every file it is about to show, whether the chosen
// filter entry admits it; folders pass so the shown folder stays reachable.
class SeriesFileFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // invalidateFilter makes the proxy ask filterAcceptsRow again for every row, so the list
    // follows the new entry at once.
    void setEntry(int entry)
    {
        entry_ = entry;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        // The cast holds because buildControls gives this proxy files_, a QFileSystemModel, as its
        // source.
        auto* model = static_cast<QFileSystemModel*>(sourceModel());
        const QModelIndex index = model->index(row, 0, parent);
        return model->isDir(index) || SeriesFilterAdmits(entry_, model->fileName(index));
    }

private:
    // Entry 0 is "Common Graphic Files", which a fresh filter admits until setEntry is called.
    int entry_ = 0;
};

} // namespace

// Built once on first use. A filter's position in this vector is its combo box row and the number
// passed to SeriesFilterAdmits and setEntry.
const std::vector<SeriesFilter>& SeriesFilters()
{
    static const std::vector<SeriesFilter> filters = {
        {"Common Graphic Files", dotted({"tif", "gif", "jpg", "pcx", "bmp", "ico", "cur", "png", "wmf", "emf", "tga",
                                         "pxm", "wbmp", "jp2", "j2k", "dcx", "crw", "psd"})},
        {"TIFF Bitmap (TIF;TIFF;FAX;G3N;G3F)", dotted({"tif", "tiff", "fax", "g3n", "g3f"})},
        {"CompuServe Bitmap (GIF)", dotted({"gif"})},
        {"JPEG Bitmap (JPG;JPEG;JPE)", dotted({"jpg", "jpeg", "jpe"})},
        {"PaintBrush (PCX)", dotted({"pcx"})},
        {"Windows Bitmap (BMP;DIB;RLE)", dotted({"bmp", "dib", "rle"})},
        {"Windows Icon (ICO)", dotted({"ico"})},
        {"Windows Cursor (CUR)", dotted({"cur"})},
        {"Portable Network Graphics (PNG)", dotted({"png"})},
        {"Windows Metafile (WMF)", dotted({"wmf"})},
        {"Enhanced Windows Metafile (EMF)", dotted({"emf"})},
        {"Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)", dotted({"tga", "targa", "vda", "icb", "vst", "pix"})},
        {"Portable Pixmap, GrayMap, BitMap (PXM;PPM;PGM;PBM)", dotted({"pxm", "ppm", "pgm", "pbm"})},
        {"Wireless Bitmap (WBMP)", dotted({"wbmp"})},
        {"JPEG2000 (JP2)", dotted({"jp2"})},
        {"JPEG2000 Code Stream (J2K;JPC;J2C)", dotted({"j2k", "jpc", "j2c"})},
        {"Multipage PCX (DCX)", dotted({"dcx"})},
        {"Camera RAW", dotted({"crw", "cr2", "nef", "raw", "pef", "raf", "x3f", "bay", "orf", "srf", "mrw", "dcr"})},
        {"Photoshop PSD (PSD)", dotted({"psd"})},
    };
    return filters;
}

bool SeriesFilterAdmits(int filter, const QString& fileName)
{
    // Only the text from the last dot counts: "photo.JPG" gives ".jpg", which entry 3 admits, and
    // "a.tar.gz" gives ".gz". A name without a dot, or a filter outside the list, admits nothing.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || filter < 0 || filter >= int(SeriesFilters().size()))
        return false;
    return SeriesFilters()[size_t(filter)].extensions.contains(fileName.mid(dot).toLower());
}

SeriesPreview::SeriesPreview(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kPreviewSize);
}

void SeriesPreview::showPicture(const QImage& picture, bool smooth)
{
    picture_ = picture;
    // A picture is fitted when either side exceeds the view. For example, 200 x 151 is shown at
    // 100 %, while 400 x 100 is scaled to 200 x 50.
    fitted_ = !(picture.width() <= kPreviewSize.width() && picture.height() < kPreviewSize.height() + 1);
    shown_ = fitted_ ? picture.scaled(kPreviewSize, Qt::KeepAspectRatio,
                                      smooth ? Qt::SmoothTransformation : Qt::FastTransformation)
                     : picture;
    update();
}

void SeriesPreview::blank()
{
    // With both pictures null, paintEvent draws only the silver fill.
    picture_ = shown_ = QImage();
    fitted_ = false;
    update();
}

void SeriesPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(192, 192, 192));
    if (shown_.isNull())
        return;
    // Fitted pictures sit in the middle of the view, 100 % ones at its corner.
    const QPoint at = fitted_ ? QPoint((width() - shown_.width()) / 2, (height() - shown_.height()) / 2) : QPoint();
    painter.drawImage(at, shown_);
}

// buildControls must run before setFolder, which uses list_ and tree_. The direct EnableTimerTimer
// call sets the buttons at once instead of after the first 500 ms.
TForm22::TForm22(Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), folders_(new QFileSystemModel(this)), files_(new QFileSystemModel(this)),
      shown_(new SeriesFileFilter(this))
{
    setObjectName(QStringLiteral("Form22"));
    setWindowTitle(QStringLiteral("Add an images series"));
    buildControls();
    setFolder(QDir::homePath());
    enableTimer_.setInterval(500);
    connect(&enableTimer_, &QTimer::timeout, this, &TForm22::EnableTimerTimer);
    enableTimer_.start();
    EnableTimerTimer();
}

void TForm22::buildControls()
{
    // The tree model holds only folders and drives, rooted at the file system root so every folder
    // can be reached.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QDir::rootPath());
    tree_ = new QTreeView;
    tree_->setObjectName(QStringLiteral("ShellTreeView1"));
    tree_->setModel(folders_);
    // Hides the size, type and date columns, so only names show.
    for (int column = 1; column < folders_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(220);
    // Picking a folder in the tree shows it in the file list. setFolder moves the tree only when
    // its current node differs, so this does not loop.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { setFolder(folders_->filePath(current)); });

    filter_ = new QComboBox;
    filter_->setObjectName(QStringLiteral("ComboBox2"));
    for (const SeriesFilter& entry : SeriesFilters())
        filter_->addItem(QString::fromUtf8(entry.text));
    // The tooltip carries the entry's full text, and ComboBox2Change keeps it current.
    filter_->setToolTip(filter_->itemText(0));
    connect(filter_, &QComboBox::currentIndexChanged, this, &TForm22::ComboBox2Change);

    files_->setFilter(QDir::Files);
    shown_->setSourceModel(files_);
    shown_->setSortCaseSensitivity(Qt::CaseInsensitive);
    // With dynamic sorting and filtering, rows stay sorted and filtered while the file model fills
    // in piece by piece.
    shown_->setDynamicSortFilter(true);
    shown_->sort(0, Qt::AscendingOrder);
    list_ = new QTreeView;
    list_->setObjectName(QStringLiteral("ShellListView1"));
    list_->setModel(shown_);
    list_->setRootIsDecorated(false);
    list_->setHeaderHidden(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int column = 1; column < files_->columnCount(); ++column)
        list_->hideColumn(column);
    // Only the folder on show counts: the listing of the folder shown before
    // may still arrive after the switch.
    connect(files_, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
        // Comparing QDir objects rather than strings lets two spellings of one folder's path
        // match.
        if (QDir(path) == QDir(files_->rootPath()))
            listingReady_ = true;
    });
    // Any change of rows or of the selection blanks the preview, so it shows only a file just
    // clicked.
    connect(shown_, &QAbstractItemModel::rowsInserted, this, [this] { preview_->blank(); });
    connect(shown_, &QAbstractItemModel::rowsRemoved, this, [this] { preview_->blank(); });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { preview_->blank(); });
    connect(list_, &QAbstractItemView::clicked, this, &TForm22::ShellListView1Click);

    preview_ = new SeriesPreview;
    preview_->setObjectName(QStringLiteral("ImageEn1"));
    antialias_ = new QCheckBox(QStringLiteral("Antialiasing"));
    antialias_->setObjectName(QStringLiteral("CheckBox15"));
    connect(antialias_, &QCheckBox::clicked, this, &TForm22::CheckBox15Click);

    series_ = new QListWidget;
    series_->setObjectName(QStringLiteral("ListBox1"));
    series_->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // Builds a named button. A null hint leaves it without a tooltip.
    const auto button = [this](const char* name, const char* text, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(text));
        b->setObjectName(QString::fromLatin1(name));
        if (hint)
            b->setToolTip(QString::fromUtf8(hint));
        return b;
    };
    add_ = button("btAdd", "Add", "adds files to list");
    remove_ = button("btRemove", "Remove", "removes the selected item (items)");
    clearAll_ = button("btClearAll", "Clear All", nullptr);
    QPushButton* ok = button("btOK", "OK", nullptr);
    QPushButton* cancel = button("btCancel", "Cancel", nullptr);
    connect(add_, &QPushButton::clicked, this, &TForm22::btAddClick);
    connect(remove_, &QPushButton::clicked, this, &TForm22::btRemoveClick);
    connect(clearAll_, &QPushButton::clicked, this, &TForm22::btClearAllClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter accepts the dialog.
    ok->setDefault(true);

    auto* browse = new QVBoxLayout;
    browse->addWidget(filter_);
    browse->addWidget(list_, 1);
    auto* previewBox = new QVBoxLayout;
    previewBox->addWidget(preview_);
    previewBox->addWidget(antialias_);
    previewBox->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(tree_, 1);
    top->addLayout(browse, 1);
    top->addLayout(previewBox);

    auto* listButtons = new QVBoxLayout;
    for (QPushButton* b : {add_, remove_, clearAll_})
        listButtons->addWidget(b);
    listButtons->addStretch(1);
    for (QPushButton* b : {ok, cancel})
        listButtons->addWidget(b);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(series_, 1);
    bottom->addLayout(listButtons);

    auto* layout = new QVBoxLayout(this);
    // The browsing area gets three parts of the height and the series list two.
    layout->addLayout(top, 3);
    layout->addLayout(bottom, 2);
    resize(760, 520);
}

void TForm22::setFolder(const QString& folder)
{
    // Ignoring an unchanged folder leaves listingReady_ as it is.
    if (folder.isEmpty() || folder == files_->rootPath())
        return;
    // Reset before setRootPath, so the directoryLoaded for the new folder that follows sets it
    // again.
    listingReady_ = false;
    // setRootPath returns the folder's index in the source model, which must be mapped through the
    // proxy to become the list's root.
    list_->setRootIndex(shown_->mapFromSource(files_->setRootPath(folder)));
    const QModelIndex node = folders_->index(folder);
    if (node.isValid() && tree_->currentIndex() != node) {
        tree_->setCurrentIndex(node);
        tree_->scrollTo(node);
    }
}

QString TForm22::folder() const
{
    return files_->rootPath();
}

QStringList TForm22::listedFiles() const
{
    QStringList names;
    const QModelIndex root = list_->rootIndex();
    // Rows are read from the proxy under the list root, so only admitted files count, in the
    // sorted order shown.
    for (int row = 0; row < shown_->rowCount(root); ++row)
        names << QFileInfo(pathOf(shown_->index(row, 0, root))).fileName();
    return names;
}

void TForm22::selectFiles(const QStringList& names)
{
    QItemSelectionModel* selection = list_->selectionModel();
    selection->clearSelection();
    const QModelIndex root = list_->rootIndex();
    for (int row = 0; row < shown_->rowCount(root); ++row) {
        const QModelIndex index = shown_->index(row, 0, root);
        // Matching is by bare file name within the folder on show.
        if (names.contains(QFileInfo(pathOf(index)).fileName()))
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

QStringList TForm22::paths() const
{
    QStringList list;
    for (int row = 0; row < series_->count(); ++row)
        list << series_->item(row)->text();
    return list;
}

void TForm22::clearPaths()
{
    series_->clear();
}

void TForm22::refilter()
{
    preview_->blank();
    // currentIndex is -1 when nothing is chosen, which is clamped to entry 0.
    static_cast<SeriesFileFilter*>(shown_)->setEntry(std::max(0, filter_->currentIndex()));
}

void TForm22::ComboBox2Change(int index)
{
    filter_->setToolTip(filter_->itemText(index));
    refilter();
}

QStringList TForm22::selectedFilePaths() const
{
    QModelIndexList rows = list_->selectionModel()->selectedRows(0);
    // selectedRows comes back in the order rows were picked. Sorting by row gives display order,
    // so picking c.png and then a.png still adds a.png first.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& row : rows)
        paths << pathOf(row);
    return paths;
}

QString TForm22::pathOf(const QModelIndex& shownIndex) const
{
    return files_->filePath(shown_->mapToSource(shownIndex));
}

void TForm22::btAddClick()
{
    for (const QString& path : selectedFilePaths())
        series_->addItem(path);
    // Clearing the selection lets the timer turn Add off until new files are picked.
    list_->selectionModel()->clearSelection();
}

void TForm22::btRemoveClick()
{
    // Going backwards keeps the rows still to check in place while items are taken out. The taken
    // item belongs to the caller, hence the delete.
    for (int row = series_->count() - 1; row >= 0; --row) {
        if (series_->item(row)->isSelected())
            delete series_->takeItem(row);
    }
}

void TForm22::btClearAllClick()
{
    // An empty list asks nothing.
    if (series_->count() == 0)
        return;
    if (dialogs_.confirm(QStringLiteral("All items will be deleted. Are you sure?")))
        series_->clear();
}

void TForm22::ShellListView1Click()
{
    QStringList selected = selectedFilePaths();
    // A click that leaves nothing selected picks the first listed file and previews that.
    if (selected.isEmpty()) {
        const QModelIndex first = shown_->index(0, 0, list_->rootIndex());
        if (!first.isValid())
            return;
        list_->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selected << pathOf(first);
    }
    // The first selected file in display order is the one previewed.
    const QString path = selected.first();
    // The file may have gone since the listing was read. The preview then keeps what it showed.
    if (!QFileInfo::exists(path))
        return;
    preview_->blank();
    try {
        // A large photo is fitted into the view anyway: JPEG decodes it
        // reduced, yet larger than the view, so it is still fitted.
        const QSize fittedAtLeast = kPreviewSize + QSize(1, 1);
        preview_->showPicture(ImageFile::load(path, {.resampledTo = fittedAtLeast}), antialias_->isChecked());
    } catch (const KelvaraError& failure) {
        // A load failure is reported, and the preview stays blank.
        dialogs_.error(failure.message());
    }
}

void TForm22::CheckBox15Click()
{
    // Re-running the click handler redraws the same picture with or without smoothing.
    ShellListView1Click();
}

void TForm22::EnableTimerTimer()
{
    // Add needs a selection in the file list, Remove needs selected series items, and Clear All
    // needs a non-empty series.
    add_->setEnabled(list_->selectionModel()->hasSelection());
    remove_->setEnabled(!series_->selectedItems().isEmpty());
    clearAll_->setEnabled(series_->count() > 0);
}
