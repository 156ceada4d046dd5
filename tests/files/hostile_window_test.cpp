// The window's ways of opening a file (File > Open, the GIF page's "Adds an
// image" and GIF import, the AVI Creator's Insert, the DVD window's Open),
// each given every hostile file its extension invites: one message that
// names the file, and the program carries on.
#include "app/avi_creator_wiring.h"
#include "app/dvd_wiring.h"
#include "app/gif_animator_wiring.h"
#include "app/image_editor_wiring.h"
#include "app/main_window.h"
#include "app/video_wiring.h"
#include "avi/avi_creator.h"
#include "gif/gif_page.h"
#include "platform/settings/settings_store.h"
#include "video/dvd_window.h"

#include "hostile_files.h"
#include "scripted_dialogs.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class HostileWindow : public ::testing::Test {
public:
    HostileWindow() : store(config.file(QStringLiteral("Kelvara 7.7.ini"))), form(dialogs, store, documents.path())
    {
        form.setUrlOpener([](const QUrl&) {});
        InstallImageEditor(form);
        gifPage = &InstallGifAnimator(form);
        InstallVideoWindows(form);
        dvd = &InstallDvdWindow(form);
        creator = &InstallAviCreator(form, store);
    }

    test::ScratchDir documents;
    test::ScratchDir config;
    test::ScratchDir inputs;
    ScriptedDialogs dialogs;
    SettingsStore store;
    TForm1 form;
    GifAnimatorPage* gifPage = nullptr;
    TfDVD* dvd = nullptr;
    TfAviCreator* creator = nullptr;
};

struct Entry {
    const char* name;
    QStringList extensions;
    std::function<void(HostileWindow&, const QString&)> open;
    bool later = false;   // the message comes from another thread's report
};

// Every message box shown (choosers are not messages).
QStringList messages(const ScriptedDialogs& dialogs)
{
    using Kind = ScriptedDialogs::Kind;
    QStringList shown;
    for (const Kind kind : {Kind::Error, Kind::Warning, Kind::WarningYes, Kind::Information, Kind::Confirm})
        shown << dialogs.texts(kind);
    return shown;
}

QStringList messagesAbout(const ScriptedDialogs& dialogs, const QString& path)
{
    return messages(dialogs).filter(path);
}

// A disc is a folder holding VIDEO_TS.IFO: the hostile file takes that name
// in a folder of its own, which is what the messages name.
QString asDisc(const hostile::File& file)
{
    const QString folder = file.path + QStringLiteral(".disc");
    EXPECT_TRUE(QDir().mkdir(folder));
    const QString ifo = folder + QStringLiteral("/VIDEO_TS.IFO");
    EXPECT_EQ(::rename(QFile::encodeName(file.path).constData(), QFile::encodeName(ifo).constData()), 0);
    return ifo;
}

TEST_F(HostileWindow, EveryWayInNamesTheFileOnceAndCarriesOn)
{
    const Entry entries[] = {
        {"File > Open", {"bmp", "png", "gif"}, [](HostileWindow& w, const QString& path) { w.form.openFile(path); }},
        {"File > Open", {"avi"}, [](HostileWindow& w, const QString& path) { w.form.openFile(path); }, true},
        {"Adds an image", {"bmp", "png", "gif"},
         [](HostileWindow& w, const QString& path) {
             w.dialogs.answerOpenFile(path);
             w.gifPage->findChild<QAbstractButton*>(QStringLiteral("SpeedButton19"))->click();
         }},
        {"GIF import", {"gif"}, [](HostileWindow& w, const QString& path) { w.gifPage->importGif(path); }},
        {"AVI Creator Insert", {"bmp", "png"},
         [](HostileWindow& w, const QString& path) { w.creator->insertFiles(0, {path}); }},
        {"DVD Open", {"ifo", "iso"}, [](HostileWindow& w, const QString& path) { w.dvd->openDisc(path); }},
    };
    int folder = 0;
    for (const Entry& entry : entries) {
        for (const QString& extension : entry.extensions) {
            const QString dir = inputs.file(QString::number(folder++));
            ASSERT_TRUE(QDir().mkpath(dir));
            for (const hostile::File& file : hostile::makeAll(dir, extension)) {
                const bool disc = extension == QLatin1String("ifo");
                const QString path = disc ? asDisc(file) : file.path;
                const QString named = disc ? QFileInfo(path).path() : path;
                const std::string what = std::string(entry.name) + " " + QFileInfo(file.path).fileName().toStdString();
                dialogs.clear();
                entry.open(*this, path);
                if (entry.later)
                    test::waitUntil([&] { return !messages(dialogs).isEmpty(); }, 10s);
                const QString shown = messages(dialogs).join(QStringLiteral(" | "));
                if (file.kind == hostile::Kind::Truncated && shown.isEmpty())
                    continue;   // what was left of the file was enough
                EXPECT_EQ(messagesAbout(dialogs, named).size(), 1) << what << ": " << shown.toStdString();
                EXPECT_EQ(messages(dialogs).size(), 1) << what << ": " << shown.toStdString();
            }
        }
    }
}

} // namespace
