// Entry point of every test program: a headless QApplication whose HOME and
// XDG folders point into a private temporary folder, so no test ever touches
// the real user's documents or settings.
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kelvara-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toLocal8Bit();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("XDG_STATE_HOME", root + "/.local/state");
    qputenv("XDG_RUNTIME_DIR", root + "/.runtime");
    qputenv("XDG_DOCUMENTS_DIR", root + "/Documents");
    for (const char* folder : {"/.config", "/.local/share", "/.local/state", "/.cache", "/.runtime", "/Documents"})
        QDir().mkpath(home.path() + QLatin1String(folder));
    QFile::setPermissions(home.path() + QStringLiteral("/.runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QApplication app(argc, argv);
    // The same tests once more in another locale (see kelvara_tests()): a
    // locale that cannot be had fails the run rather than passing in "C".
    if (const QByteArray locale = qgetenv("KELVARA_TEST_LOCALE"); !locale.isEmpty() && !test::RunUnderLocale(locale)) {
        std::fprintf(stderr, "cannot run under the locale %s\n", locale.constData());
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
