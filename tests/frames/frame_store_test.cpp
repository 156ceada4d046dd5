// The captured frames: numbering, removal with its questions and hint texts,
// and what the store tells the image editor.
#include "frames/frame_store.h"
#include "frames/frame_store_panel.h"
#include "platform/error.h"
#include "platform/ui/thumbnail_view.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The dialog texts are compared with these strings letter for letter, so any change of wording in
// the panel has to be made here as well.
const QString kRemoveQuestion = QStringLiteral("Marked image will be deleted. Are you sure?");
const QString kRemoveAllQuestion = QStringLiteral("All images will be removed. Are you sure?");

// Records the index each emission of a store signal carries (-1 for none).
std::shared_ptr<QList<int>> record(FrameStore& store, void (FrameStore::*signal)(int))
{
    // The list is held by a shared pointer that the lambda also keeps, so it outlives this call
    // and the test can read every index appended after each emission.
    auto seen = std::make_shared<QList<int>>();
    QObject::connect(&store, signal, [seen](int index) { seen->append(index); });
    return seen;
}

// Overload for signals without an argument; each of their emissions appends -1.
std::shared_ptr<QList<int>> record(FrameStore& store, void (FrameStore::*signal)())
{
    auto seen = std::make_shared<QList<int>>();
    QObject::connect(&store, signal, [seen] { seen->append(-1); });
    return seen;
}

class FrameStoreTest : public ::testing::Test {
protected:
    // Members are built in declaration order (folder, dialogs, store, panel), so the store and the
    // dialogs exist before the panel takes them. The trailing separator is needed because paths
    // are formed by appending file names.
    FrameStoreTest() : panel(store, dialogs)
    {
        store.setWorkFolder(folder.path() + QLatin1Char('/'));
    }

    // Each frame's pattern seed is nextFrame + 1 and its caption is clip_<nextFrame>. For example,
    // the third add on an empty store sees nextFrame 2, so it uses seed 3 and caption clip_2.
    void add(int count)
    {
        for (int i = 0; i < count; ++i)
            store.addFrame(test::patternImage(64, 48, store.counters().nextFrame + 1),
                           QStringLiteral("clip_%1").arg(store.counters().nextFrame));
    }

    QStringList filesOnDisk() const
    {
        return QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    }

    // Finds a child button by its object name.
    QPushButton* button(const char* name) { return panel.findChild<QPushButton*>(QLatin1String(name)); }
    ThumbnailView* view() { return panel.findChild<ThumbnailView*>(QStringLiteral("ImageEnMView1")); }

    // Selects like the user does, and clicks a button like the user does.
    void userSelects(int index) { view()->setCurrentRow(index); }
    // The button is enabled first because click() on a disabled QPushButton emits nothing, so the
    // handler runs whatever the panel's own enabling rules are.
    void click(const char* name)
    {
        button(name)->setEnabled(true);
        button(name)->click();
    }

    test::ScratchDir folder;
    ScriptedDialogs dialogs;
    FrameStore store;
    FrameStorePanel panel;
};

} // namespace

TEST_F(FrameStoreTest, AddingWritesNumberedBitmapsAndSelectsTheNewThumbnail)
{
    add(3);
    // fileNumbers() are the numbers in the file names, as strings, and framePicture(1) is compared
    // with seed 2 because frame 1 was added when nextFrame was 1.
    EXPECT_EQ(store.fileNumbers(), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(store.captions(), (QStringList{"clip_0", "clip_1", "clip_2"}));
    EXPECT_EQ(filesOnDisk(), (QStringList{"0.bmp", "1.bmp", "2.bmp"}));
    EXPECT_EQ(store.framePath(1), folder.path() + QStringLiteral("/1.bmp"));
    EXPECT_EQ(test::imageDifference(test::patternImage(64, 48, 2), store.framePicture(1)), QString());
    ASSERT_EQ(view()->count(), 3);
    EXPECT_EQ(view()->caption(2), QStringLiteral("clip_2"));
    EXPECT_EQ(view()->selectedIndex(), 2);
    EXPECT_EQ(store.editorIndex(), 0);
    EXPECT_EQ(view()->hint(), QString()) << "adding does not change the hint";
}

// Removing row 1 and adding gives numbers 0, 2, 3. Remove All and one more add gives 4, so the
// counter survives both kinds of removal.
TEST_F(FrameStoreTest, NumbersAreNeverGivenTwiceAfterRemoveAndRemoveAll)
{
    add(3);
    userSelects(1);
    dialogs.answerConfirm(true);
    click("btRemove");
    add(1);
    EXPECT_EQ(store.fileNumbers(), (QStringList{"0", "2", "3"}));
    EXPECT_EQ(filesOnDisk(), (QStringList{"0.bmp", "2.bmp", "3.bmp"}));
    EXPECT_EQ(view()->caption(1), QStringLiteral("clip_2"));

    dialogs.answerConfirm(true);
    click("btRemoveAll");
    EXPECT_EQ(store.count(), 0);
    EXPECT_TRUE(filesOnDisk().isEmpty());
    add(1);
    EXPECT_EQ(store.fileNumbers(), QStringList{"4"});
    EXPECT_EQ(filesOnDisk(), QStringList{"4.bmp"});
}

TEST_F(FrameStoreTest, QuestionsAndHintTextsAfterEveryRemoval)
{
    // Each step gives the button, the confirm answer, the row selected before the click (-1 keeps
    // the selection), and the frame count and hint expected afterwards. Starting from 4 frames:
    // Yes leaves 3 with "3 Images", No keeps 3, and the last Remove All with Yes leaves 0 frames
    // and an empty hint.
    struct Step { const char* button; bool yes; int selected; int framesAfter; const char* hint; };
    const Step steps[] = {
        {"btRemove", true, 0, 3, "3 Images"},
        {"btRemove", false, 0, 3, "3 Images"},
        {"btRemove", true, 2, 2, "2 Images"},
        {"btRemove", true, 0, 1, "1 Image"},
        {"btRemoveAll", false, -1, 1, "1 Image"},
        {"btRemoveAll", true, -1, 0, ""},
    };
    add(4);
    for (const Step& step : steps) {
        // Clearing first makes texts() hold only this step's question, which must appear exactly
        // once.
        dialogs.clear();
        if (step.selected >= 0)
            userSelects(step.selected);
        dialogs.answerConfirm(step.yes);
        click(step.button);
        const QString question = QLatin1String(step.button) == QLatin1String("btRemove") ? kRemoveQuestion
                                                                                           : kRemoveAllQuestion;
        EXPECT_EQ(dialogs.texts(), QStringList{question}) << step.button;
        EXPECT_EQ(store.count(), step.framesAfter) << step.button << " " << step.yes;
        EXPECT_EQ(view()->count(), step.framesAfter);
        EXPECT_EQ(view()->hint(), QString::fromLatin1(step.hint)) << step.button << " " << step.yes;
    }
}

TEST_F(FrameStoreTest, AnsweringNoKeepsFramesAndFiles)
{
    add(2);
    userSelects(0);
    dialogs.answerConfirm(false);
    click("btRemove");
    dialogs.answerConfirm(false);
    click("btRemoveAll");
    EXPECT_EQ(store.fileNumbers(), (QStringList{"0", "1"}));
    EXPECT_EQ(filesOnDisk(), (QStringList{"0.bmp", "1.bmp"}));
    // Both queued answers have to be used up, so each click asked its question.
    EXPECT_EQ(dialogs.unanswered(), 0);
}

// The bitmap is deleted behind the store's back. frameExists and framePicture then report it as
// missing (a null image), yet removing the entry still goes ahead.
TEST_F(FrameStoreTest, EntryWhoseFileIsGoneIsStillRemoved)
{
    add(2);
    QFile::remove(store.framePath(0));
    EXPECT_FALSE(store.frameExists(0));
    EXPECT_TRUE(store.framePicture(0).isNull());
    userSelects(0);
    dialogs.answerConfirm(true);
    click("btRemove");
    EXPECT_EQ(store.fileNumbers(), QStringList{"1"});
}

// With 3 frames and the editor on 2, removing row 2 asks the editor to reload index 0 and selects
// row 0. Once the page is hidden, a removal that leaves one frame sends neither reload nor blank.
// The removal that empties the store sends blank once and sets editorIndex to -1, even with the
// page hidden.
TEST_F(FrameStoreTest, RemovalPointsTheEditorAtWhatRemains)
{
    const auto reload = record(store, &FrameStore::editorReloadRequested);
    const auto blank = record(store, &FrameStore::editorBlankRequested);
    add(3);
    userSelects(2);
    store.setEditorIndex(2);
    dialogs.answerConfirm(true);
    click("btRemove");
    ASSERT_EQ(reload->size(), 1);
    EXPECT_EQ(reload->at(0), 0);
    EXPECT_EQ(store.editorIndex(), 0);
    EXPECT_EQ(view()->selectedIndex(), 0);

    store.setEditorPageShown(false);  // on the GIF page only the lists change
    dialogs.answerConfirm(true);
    click("btRemove");
    EXPECT_EQ(reload->size(), 1);
    EXPECT_EQ(blank->size(), 0);

    dialogs.answerConfirm(true);
    click("btRemove");
    EXPECT_EQ(blank->size(), 1);
    EXPECT_EQ(store.editorIndex(), -1);
}

// The selection made by adding opens nothing. A user selection on the editor page opens that
// frame. Off the page, a selection leaves the editor index alone, and editorPageEntered then opens
// and selects frame 0, not the row last chosen.
TEST_F(FrameStoreTest, SelectionOpensTheFrameOnlyOnTheEditorPage)
{
    const auto open = record(store, &FrameStore::editorOpenRequested);
    add(3);
    EXPECT_EQ(open->size(), 0) << "the selection made by adding runs no user reaction";
    userSelects(1);
    ASSERT_EQ(open->size(), 1);
    EXPECT_EQ(open->at(0), 1);
    EXPECT_EQ(store.editorIndex(), 1);

    store.setEditorPageShown(false);
    userSelects(2);
    EXPECT_EQ(open->size(), 1);
    EXPECT_EQ(store.editorIndex(), 1);

    store.editorPageEntered();
    ASSERT_EQ(open->size(), 2);
    EXPECT_EQ(open->at(1), 0);
    EXPECT_EQ(store.editorIndex(), 0);
    EXPECT_EQ(view()->selectedIndex(), 0);
}

// With no frames, entering the page sends no open request and no option-page request, and
// editorIndex stays -1.
TEST_F(FrameStoreTest, EnteringTheEditorPageWithNoFramesDoesNothing)
{
    const auto open = record(store, &FrameStore::editorOpenRequested);
    const auto option = record(store, &FrameStore::editorOptionPageRequested);
    store.editorPageEntered();
    EXPECT_EQ(open->size(), 0);
    EXPECT_EQ(option->size(), 0);
    EXPECT_EQ(store.editorIndex(), -1);
}

// A missing subfolder makes addFrame throw, and nextFrame stays 0, so a failed frame uses up no
// number. An empty work folder gives the fixed message with no path after it.
TEST_F(FrameStoreTest, FrameThatCannotBeWrittenNeverEntersTheLists)
{
    store.setWorkFolder(folder.path() + QStringLiteral("/gone/"));
    EXPECT_THROW(store.addFrame(test::patternImage(8, 8), QStringLiteral("x")), KelvaraError);
    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(view()->count(), 0);
    EXPECT_EQ(store.counters().nextFrame, 0);

    store.setWorkFolder(QString());
    try {
        store.addFrame(test::patternImage(8, 8), QStringLiteral("x"));
        FAIL() << "no error raised";
    } catch (const KelvaraError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Cannot create temporary directory"));
    }
}

// g-files count on their own: two adds and then two takes give g0 and g1, and Remove All resets
// neither counter, so both stay at 2.
TEST_F(FrameStoreTest, GifFrameNumbersGrowIndependently)
{
    add(2);
    EXPECT_EQ(store.takeGifFrameFile(), store.workFolder() + QStringLiteral("g0.bmp"));
    EXPECT_EQ(store.takeGifFrameFile(), store.workFolder() + QStringLiteral("g1.bmp"));
    dialogs.answerConfirm(true);
    click("btRemoveAll");
    EXPECT_EQ(store.counters().nextFrame, 2);
    EXPECT_EQ(store.counters().nextGifFrame, 2);
}

// 0 gives an empty hint, 1 gives the singular form, and larger counts give the count with
// "Images".
TEST(FrameStoreHint, CountsImages)
{
    EXPECT_EQ(FrameStore::HintText(0), QString());
    EXPECT_EQ(FrameStore::HintText(1), QStringLiteral("1 Image"));
    EXPECT_EQ(FrameStore::HintText(2), QStringLiteral("2 Images"));
    EXPECT_EQ(FrameStore::HintText(117), QStringLiteral("117 Images"));
}
