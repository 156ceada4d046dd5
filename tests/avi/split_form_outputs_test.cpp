// The splitter window refuses, before asking to replace anything and before
// anything is written, outputs that would destroy the source or each other,
// outputs that are not files, and output names left empty; a source without
// sound still needs no audio name.
#include "avi/split_form.h"

#include "scripted_dialogs.h"
#include "split_fixtures.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace split_fixtures;

namespace {

// Hidden and system entries are listed too, so any file a refused run leaves behind changes the
// result.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class SplitFormOutputsTest : public ::testing::Test {
protected:
    // Fills the source, video and audio fields and starts the split with Button1.
    void run(const QString& source, const QString& video, const QString& audio)
    {
        form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(source);
        form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(video);
        form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(audio);
        form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    }
    QString status() const { return form.findChild<QLabel*>(QStringLiteral("Label4"))->text(); }

    test::ScratchDir dir;
    ScriptedDialogs dialogs;
    // Built on ScriptedDialogs, so messages and confirmations are recorded for the assertions, not
    // shown.
    TSplitForm form{dialogs};
};

} // namespace

TEST_F(SplitFormOutputsTest, OutputsThatWouldDestroyTheSourceOrEachOtherAreRefusedByName)
{
    // A one-second, 10 fps source with PCM sound keeps each case cheap.
    const QString source = makeSource(dir.file("source.avi"), {"-c:v", "mpeg4", "-c:a", "pcm_s16le"}, "1", 10);
    ASSERT_FALSE(source.isEmpty());
    const QString link = dir.file("link.avi");
    ASSERT_EQ(::symlink(QFile::encodeName(source).constData(), QFile::encodeName(link).constData()), 0);
    const QString hard = dir.file("hard.avi");
    ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(hard).constData()), 0);
    const QString aliasOfVideo = dir.file("alias.wav");
    // The relative target resolves inside the scratch folder to the video output path, which does
    // not exist yet.
    ASSERT_EQ(::symlink("video.avi", QFile::encodeName(aliasOfVideo).constData()), 0);
    const QString fifo = dir.file("pipe.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString video = dir.file("video.avi");
    const QString audio = dir.file("audio.wav");
    // Each error names the offending output path first and then the clash.
    const QString sameAsInput = QStringLiteral(": the same file as the input ") + source;
    const struct {
        const char* name;
        QString video;
        QString audio;
        QString error;
    } cases[] = {
        {"video over the source", source, audio, source + sameAsInput},
        {"audio through a link to the source", video, link, link + sameAsInput},
        {"video as another name of the source", hard, audio, hard + sameAsInput},
        {"both outputs one path", video, video, video + QStringLiteral(": the same file as ") + video},
        {"audio a link to the video", video, aliasOfVideo, aliasOfVideo + QStringLiteral(": the same file as ") + video},
        {"audio a FIFO", video, fifo, fifo + QStringLiteral(": not a regular file")},
        {"no video name", QString(), audio, QStringLiteral("AVI Video output: no file name given")},
        {"no audio name for a source with sound", video, QString(), QStringLiteral("Audio output: no file name given")},
    };
    // The source's bytes and the folder listing are taken once, so every case can show that
    // nothing was written.
    const QByteArray original = fileBytes(source);
    const QStringList before = entries(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        run(source, c.video, c.audio);
        // Exactly one error and no confirm: the check runs before the window asks to replace
        // anything.
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{c.error});
        EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Confirm).isEmpty());
        EXPECT_FALSE(form.running());
        EXPECT_EQ(status(), "Closed");
        EXPECT_EQ(fileBytes(source), original);
        EXPECT_EQ(entries(dir.path()), before);
    }
}

TEST_F(SplitFormOutputsTest, ASourceWithoutSoundNeedsNoAudioName)
{
    // -an leaves the source with no audio stream.
    const QString silent = makeSource(dir.file("silent.avi"), {"-c:v", "mpeg4", "-an"}, "1", 10);
    ASSERT_FALSE(silent.isEmpty());
    run(silent, dir.file("video.avi"), QString());
    // A missing audio stream is reported as information, not as an error, and the run still goes
    // ahead.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Information), QStringList{"Audio pin not found"});
    EXPECT_TRUE(test::waitUntil([&] { return !form.running(); }, std::chrono::seconds(120)));
    EXPECT_EQ(status(), "Completed");
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Error).isEmpty());
    // The video output's packets match the source's in size, flags and checksum.
    EXPECT_EQ(packetList(dir.file("video.avi"), "v:0"), packetList(silent, "v:0"));
}
