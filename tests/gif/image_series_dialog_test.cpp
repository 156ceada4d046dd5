// TForm22, the image-series dialog: the filter entries, the sorted file list,
// Add in list order, Remove, Clear All and the preview rule.
#include "gif/image_series_dialog.h"
#include "scripted_dialogs.h"
#include "test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh scratch folder, scripted answers for message boxes and a dialog built on
// those answers. The members are declared in that order, so the dialog is created after `dialogs`
// and destroyed before it.
class SeriesDialogTest : public ::testing::Test {
protected:
    // Creates an empty file, which is enough for tests that only look at names. A failed ASSERT
    // here ends only this helper, not the test.
    void touch(const QString& name)
    {
        QFile file(folder.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Writes a real solid red picture so the preview has something to load. Its format follows the
    // extension in `name`.
    void picture(const QString& name, QSize size)
    {
        QImage image(size, QImage::Format_RGB888);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(folder.file(name)));
    }
    // Shows the folder and waits until the list has read it (and re-sorted).
    std::string listing()
    {
        // Joins the names with commas so a failed comparison prints the whole list in one readable
        // string.
        return listedNames().join(u',').toStdString();
    }
    QStringList listedNames()
    {
        // Sets an empty folder before the real one, so each call sets the folder anew even when
        // the path has not changed, for example after new files or a new filter.
        dialog.setFolder(QString());
        dialog.setFolder(folder.path());
        test::waitUntil([&] { return dialog.listingReady(); }, std::chrono::seconds(10));
        // Lets events that are still queued after the listing is ready run before the names are
        // read.
        QCoreApplication::processEvents();
        return dialog.listedFiles();
    }
    void chooseFilter(const char* text)
    {
        // `findText` gives -1 for text that is not in the list, and Qt then leaves no entry
        // chosen, so a misspelt filter shows up as a wrong listing.
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox2"));
        combo->setCurrentIndex(combo->findText(QString::fromUtf8(text)));
    }

    test::ScratchDir folder;
    ScriptedDialogs dialogs;
    TForm22 dialog{dialogs};
};

TEST(SeriesFilters, NineteenEntriesAndTheirExtensions)
{
    // The first filter, "Common Graphic Files", is the one the other tests list with until they
    // choose another.
    ASSERT_EQ(SeriesFilters().size(), 19u);
    EXPECT_STREQ(SeriesFilters()[0].text, "Common Graphic Files");
    // Each case is a filter index, a file name and whether that filter admits it. Filter 0 admits
    // `photo.jpg` but not `photo.jpeg` or `scan.tiff`. The match ignores case (`x.PSD`, `b.JPG`
    // under 3, `raw.NEF`), and a name with no extension is refused.
    const struct {
        int filter;
        const char* name;
        bool admitted;
    } cases[] = {
        {0, "photo.jpg", true},  {0, "photo.jpeg", false}, {0, "scan.tiff", false}, {0, "x.PSD", true},
        {2, "a.gif", true},      {2, "b.JPG", false},      {3, "b.JPG", true},      {3, "c.jpe", true},
        {1, "fax.g3f", true},    {5, "d.rle", true},       {17, "raw.NEF", true},   {12, "p.pbm", true},
        {15, "s.j2c", true},     {0, "noextension", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SeriesFilterAdmits(c.filter, QString::fromLatin1(c.name)), c.admitted) << c.filter << " " << c.name;
}

TEST_F(SeriesDialogTest, FilterListsOnlyAdmittedFilesSorted)
{
    for (const char* name : {"c.png", "a.gif", "b.JPG", "photo.jpeg", "photo.jpg"})
        touch(QString::fromLatin1(name));
    // The names come out sorted, and filter 0 drops `photo.jpeg`, the only name it does not admit.
    EXPECT_EQ(listing(), "a.gif,b.JPG,c.png,photo.jpg");  // not photo.jpeg
    chooseFilter("CompuServe Bitmap (GIF)");
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("ComboBox2"))->toolTip(),
              QStringLiteral("CompuServe Bitmap (GIF)"));
    // The combo box's tooltip repeats the chosen filter's text, and a new listing must then hold
    // only what that filter admits.
    EXPECT_EQ(listing(), "a.gif");
    chooseFilter("JPEG Bitmap (JPG;JPEG;JPE)");
    EXPECT_EQ(listing(), "b.JPG,photo.jpeg,photo.jpg");
}

// The files are selected as b, a but must be added as a, b, in the order of the folder list.
// `EnableTimerTimer` is called by hand before each button check or click so that the buttons'
// enabled states are up to date.
TEST_F(SeriesDialogTest, AddKeepsListOrderRemoveAndClearAll)
{
    picture(QStringLiteral("b.png"), QSize(8, 8));
    picture(QStringLiteral("a.png"), QSize(8, 8));
    listing();
    dialog.selectFiles({QStringLiteral("b.png"), QStringLiteral("a.png")});
    dialog.EnableTimerTimer();
    auto* add = dialog.findChild<QPushButton*>(QStringLiteral("btAdd"));
    EXPECT_TRUE(add->isEnabled());
    add->click();
    EXPECT_EQ(dialog.paths(), (QStringList{folder.file("a.png"), folder.file("b.png")}));
    dialog.EnableTimerTimer();
    // After the add, with the same selection still in place, the Add button is expected to be
    // disabled.
    EXPECT_FALSE(add->isEnabled());

    auto* series = dialog.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    series->item(0)->setSelected(true);
    dialog.EnableTimerTimer();
    dialog.findChild<QPushButton*>(QStringLiteral("btRemove"))->click();
    // Removing the first selected entry, a.png, leaves only b.png.
    EXPECT_EQ(dialog.paths(), QStringList{folder.file("b.png")});

    auto* clearAll = dialog.findChild<QPushButton*>(QStringLiteral("btClearAll"));
    dialog.EnableTimerTimer();
    // The scripted answer has to be queued before the click, because the confirmation question is
    // asked inside `clearAll->click()`.
    dialogs.answerConfirm(true);
    clearAll->click();
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm),
              QStringList{QStringLiteral("All items will be deleted. Are you sure?")});
    EXPECT_TRUE(dialog.paths().isEmpty());
    // With the series already empty, Clear All asks no question, so the count of confirmations
    // stays at one.
    dialog.btClearAllClick();  // empty: no question
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm).size(), 1);
}

TEST_F(SeriesDialogTest, PreviewShowsSmallPicturesAtFullSizeAndFitsLargerOnes)
{
    const struct {
        const char* name;
        QSize size;
        bool fitted;
    } cases[] = {{"a.png", {200, 151}, false}, {"b.png", {200, 152}, true}, {"c.png", {201, 10}, true}};
    for (const auto& c : cases)
        picture(QString::fromLatin1(c.name), c.size);
    listing();
    auto* preview = dialog.findChild<SeriesPreview*>(QStringLiteral("ImageEn1"));
    for (const auto& c : cases) {
        dialog.selectFiles({QString::fromLatin1(c.name)});
        dialog.ShellListView1Click();
        EXPECT_EQ(preview->picture().size(), c.size) << c.name;
        EXPECT_EQ(preview->fitted(), c.fitted) << c.name;
    }
    dialog.selectFiles({});
    // With an empty selection, a click previews the first file in the list, a.png, at 200×151.
    dialog.ShellListView1Click();  // nothing selected: the first file
    EXPECT_EQ(preview->picture().size(), QSize(200, 151));
}

} // namespace
