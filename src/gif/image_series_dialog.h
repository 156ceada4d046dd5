#pragma once
// TForm22, "Add an images series": browse folders, filter the listed files
// by picture type, preview one, and collect an ordered list of picture files.
// Created once for the run; folder, filter and "Antialiasing" stay as the
// user left them. The caller reads paths() after OK and then clears the list.
#include <QDialog>
#include <QImage>
#include <QStringList>
#include <QTimer>

class Dialogs;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QListWidget;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;

// One entry of the filter list: its text and the extensions it admits
// (lower case, with the dot).
struct SeriesFilter {
    const char* text;
    QStringList extensions;
};
const std::vector<SeriesFilter>& SeriesFilters();
// Whether entry `filter` admits the file name (its extension compared in lower case).
bool SeriesFilterAdmits(int filter, const QString& fileName);

// The 200 x 151 preview: small pictures at 100 %, larger ones fitted, smoothly
// only when asked.
class SeriesPreview : public QWidget {
    Q_OBJECT
public:
    explicit SeriesPreview(QWidget* parent = nullptr);
    void showPicture(const QImage& picture, bool smooth);
    void blank();
    bool fitted() const { return fitted_; }
    const QImage& picture() const { return picture_; }
    // What is drawn: the picture at 100 % or fitted into the view.
    const QImage& shown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QImage shown_;
    bool fitted_ = false;
};

class TForm22 : public QDialog {
    Q_OBJECT
public:
    explicit TForm22(Dialogs& dialogs, QWidget* parent = nullptr);

    // The collected series, in list order.
    QStringList paths() const;
    void clearPaths();

    // The folder the file list shows.
    void setFolder(const QString& folder);
    QString folder() const;
    // The names the file list shows now, in its order (after loading).
    QStringList listedFiles() const;
    // Whether the file list has finished reading the folder.
    bool listingReady() const { return listingReady_; }
    // Selects the listed files named (programmatic stand-in for a mouse pick).
    void selectFiles(const QStringList& names);

    // Handlers.
    void ComboBox2Change(int index);
    void btAddClick();
    void btRemoveClick();
    void btClearAllClick();
    void ShellListView1Click();
    void CheckBox15Click();
    void EnableTimerTimer();

private:
    void buildControls();
    QStringList selectedFilePaths() const;
    void refilter();
    QString pathOf(const QModelIndex& shownIndex) const;

    Dialogs& dialogs_;
    QFileSystemModel* folders_;
    QFileSystemModel* files_;
    QSortFilterProxyModel* shown_;
    QTreeView* tree_ = nullptr;
    QTreeView* list_ = nullptr;
    QComboBox* filter_ = nullptr;
    SeriesPreview* preview_ = nullptr;
    QCheckBox* antialias_ = nullptr;
    QListWidget* series_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* clearAll_ = nullptr;
    QTimer enableTimer_;
    bool listingReady_ = false;
};
