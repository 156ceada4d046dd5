/*
 * Checks the settings store against its ini file: defaults on a first start, the five Options
 * values written on exit, the hundredths encoding of the rate time, decimal parsing with fallback,
 * a separate Setup section, the error text when the file cannot be written, and texts that survive
 * both this store and QSettings. Each test works in a scratch folder, opens a store for a path and
 * writes, then lets the store go out of scope or calls sync, and reads the file back through a
 * fresh store, QSettings or the raw text.
 */
#include "platform/settings/settings_store.h"

#include "test_support.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Raw text of the file, or an empty string when it cannot be opened, so content checks then fail
// rather than crash.
QString iniText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(SettingsStore, FirstStartGivesDefaultsAndExitCreatesAllFiveValues)
{
    test::ScratchDir dir;
    // The folders of this path do not exist yet and the file name holds a space, so writing must
    // create the folders.
    const QString path = dir.file(QStringLiteral("Zelt/Kelvara 7.7.ini"));
    {
        SettingsStore store(path);
        const AppSettings settings = store.readAppSettings();
        EXPECT_EQ(settings.resolution, 72);
        EXPECT_EQ(settings.filterIndex, 2);
        EXPECT_EQ(settings.rateFrame, 1);
        EXPECT_EQ(settings.timeStamp, 0);
        EXPECT_DOUBLE_EQ(settings.rateTime, 60.0);
        // Writing back the defaults read from a missing file must produce all five keys.
        store.writeAppSettings(settings);
        EXPECT_EQ(store.sync(), QString());
    }
    // Read after the store's scope has ended, so its writes are in the file by then.
    QSettings written(path, QSettings::IniFormat);
    written.beginGroup(QStringLiteral("Options"));
    EXPECT_EQ(written.childKeys().size(), 5);
    EXPECT_EQ(written.value(QStringLiteral("Resolution")).toString(), QStringLiteral("72"));
    EXPECT_EQ(written.value(QStringLiteral("FilterIndex")).toString(), QStringLiteral("2"));
    EXPECT_EQ(written.value(QStringLiteral("RateFrame")).toString(), QStringLiteral("1"));
    EXPECT_EQ(written.value(QStringLiteral("TimeStamp")).toString(), QStringLiteral("0"));
    // The rate time is stored as whole hundredths of a second under its own key: 60.0 seconds
    // becomes 6000.
    EXPECT_EQ(written.value(QStringLiteral("RateTime100")).toString(), QStringLiteral("6000"));
}

TEST(SettingsStore, DefaultFileLivesUnderTheXdgConfigFolder)
{
    // The expected path is the XDG_CONFIG_HOME value followed by the program's folder and file
    // name.
    EXPECT_EQ(SettingsStore::defaultFilePath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Zelt/Kelvara 7.7.ini"));
}

TEST(SettingsStore, RateTimeIsKeptInHundredthsTruncated)
{
    struct Case { double seconds; int32_t stored; };
    // Truncation, not rounding: 0.999 gives 99. For 0.29 and 0.57, seconds times 100 in double
    // arithmetic comes out just under the whole number (28.999999999999996 and 56.99999999999999),
    // yet the stored values must still be 29 and 57.
    const Case cases[] = {{60.0, 6000}, {12.34, 1234}, {2.5, 250}, {0.999, 99}, {0.29, 29}, {0.57, 57}, {0.0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RateTimeToStored(c.seconds), c.stored) << c.seconds;
    // Reading divides by 100, so 1234 gives back 12.34.
    EXPECT_DOUBLE_EQ(RateTimeFromStored(1234), 12.34);
    EXPECT_DOUBLE_EQ(RateTimeFromStored(6000), 60.0);
}

TEST(SettingsStore, StoredValuesRoundTripThroughTheFile)
{
    test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("k.ini"));
    AppSettings changed;
    changed.resolution = 300;
    changed.filterIndex = 5;
    changed.rateFrame = 25;
    changed.timeStamp = 3;
    changed.rateTime = 12.34;
    {
        SettingsStore store(path);
        store.writeAppSettings(changed);
    }
    // A second store on the same path reads what the first one wrote when it was destroyed,
    // without an explicit sync.
    const AppSettings read = SettingsStore(path).readAppSettings();
    EXPECT_EQ(read.resolution, 300);
    EXPECT_EQ(read.filterIndex, 5);
    EXPECT_EQ(read.rateFrame, 25);
    EXPECT_EQ(read.timeStamp, 3);
    EXPECT_DOUBLE_EQ(read.rateTime, 12.34);
    // The raw text shows the key in its hundredths form, not the seconds value.
    EXPECT_TRUE(iniText(path).contains(QStringLiteral("RateTime100=1234")));
}

TEST(SettingsStore, TextValuesAreReadAsDecimalOrFallBack)
{
    struct Case { const char* text; int32_t expected; };
    // Surrounding spaces and a minus sign are accepted, but non-numbers, empty text, decimals and
    // values beyond the 32-bit range all fall back to the Resolution default of 72.
    const Case cases[] = {
        {"300", 300}, {" 150 ", 150}, {"-5", -5}, {"abc", 72}, {"", 72}, {"12.5", 72}, {"99999999999", 72},
    };
    test::ScratchDir dir;
    for (const Case& c : cases) {
        // The same file is truncated and rewritten each round, with the value quoted as ini text.
        const QString path = dir.file(QStringLiteral("case.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[Options]\nResolution=\"") + c.text + "\"\n");
        file.close();
        EXPECT_EQ(SettingsStore(path).readAppSettings().resolution, c.expected) << c.text;
    }
}

TEST(SettingsStore, SetupSectionIsSeparateFromOptions)
{
    test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("k.ini"));
    {
        SettingsStore store(path);
        store.writeInteger(QStringLiteral("Setup"), QStringLiteral("Resolution"), 640);
    }
    SettingsStore store(path);
    // A Resolution key under Setup does not reach the Options value, which keeps its default, and
    // a missing key gives the caller's fallback.
    EXPECT_EQ(store.readInteger(QStringLiteral("Setup"), QStringLiteral("Resolution"), 0), 640);
    EXPECT_EQ(store.readAppSettings().resolution, 72);
    EXPECT_EQ(store.readInteger(QStringLiteral("Setup"), QStringLiteral("Missing"), 7), 7);
}

// CI runs as root, so an unwritable place is made by a file standing where a
// folder of the path should be.
TEST(SettingsStore, AFileThatCannotBeWrittenIsNamedWithTheReason)
{
    test::ScratchDir dir;
    QFile blocker(dir.file(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file named config stands where a folder is needed, so creating the folders fails
    // with ENOTDIR whatever the permissions, and sync reports the path followed by the system's
    // reason text.
    const QString path = dir.file(QStringLiteral("config/Zelt/Kelvara 7.7.ini"));
    SettingsStore store(path);
    store.writeInteger(QStringLiteral("Options"), QStringLiteral("Resolution"), 96);
    EXPECT_EQ(store.sync(), path + QStringLiteral(": Not a directory"));
}

// The file is written by our own code: what any text becomes in it must read
// back the same, here and through QSettings, and other sections stay.
TEST(SettingsStore, TextsRoundTripAndOtherValuesOfTheFileStay)
{
    test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("k.ini"));
    {
        // Written through QSettings beforehand, so the test can check that the store keeps
        // sections it does not manage.
        QSettings earlier(path, QSettings::IniFormat);
        earlier.setValue(QStringLiteral("Other/Kept"), QStringLiteral("yes"));
    }
    // Texts that stress ini syntax: a leading dollar sign, commas, edge spaces, quotes,
    // backslashes, semicolons and hashes, non-ASCII characters, a newline and a leading equals
    // sign.
    const QString texts[] = {
        QStringLiteral("$00FFFFFE"), QStringLiteral("a, b"), QStringLiteral(" padded "), QStringLiteral("say \"hi\""),
        QStringLiteral("back\\slash"), QStringLiteral("semi;colon # hash"), QStringLiteral("Grün ✓"),
        QStringLiteral("two\nlines"), QStringLiteral("=start"),
    };
    {
        SettingsStore store(path);
        for (int i = 0; i < int(std::size(texts)); ++i)
            store.writeText(QStringLiteral("Setup"), QStringLiteral("T%1").arg(i), texts[i]);
        ASSERT_EQ(store.sync(), QString());
    }
    // A fresh store and QSettings both read the same file, so both readers must agree with the
    // store's encoding.
    const SettingsStore store(path);
    QSettings written(path, QSettings::IniFormat);
    for (int i = 0; i < int(std::size(texts)); ++i) {
        const QString name = QStringLiteral("T%1").arg(i);
        EXPECT_EQ(store.readText(QStringLiteral("Setup"), name, QString()), texts[i]) << name.toStdString();
        EXPECT_EQ(written.value(QStringLiteral("Setup/") + name), QVariant(texts[i])) << name.toStdString();
    }
    EXPECT_EQ(written.value(QStringLiteral("Other/Kept")).toString(), QStringLiteral("yes"));
}
