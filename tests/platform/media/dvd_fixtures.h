#pragma once
// The test DVD authored by tests/fixtures/make_dvd.sh into the build folder:
// a start-up menu (flat background, two buttons) over title 1, whose frame n
// shows the index n, and title 2, whose frame n shows 100 + n (read them
// with fixtures::frameIndexOf). Titles last kDvdTitleSeconds.
#include "media_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QString>

namespace fixtures {

constexpr int kDvdTitleSeconds = 3;
constexpr int kDvdTitleTwoOffset = 100;
// The menu's background colour and its buttons, in stored-picture (720 x 576) coordinates.
constexpr QRgb kDvdMenuBackground = 0x2050a0;
inline const QRect kDvdButtons[2] = {QRect(100, 200, 200, 100), QRect(420, 200, 200, 100)};

// The disc's folder (holding VIDEO_TS/) in the build folder, where the test
// programs run from build/tests.
inline QString dvdFolder()
{
    const QString binaryDir = qEnvironmentVariable("KELVARA_BINARY_DIR");
    const QString build = binaryDir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : binaryDir;
    return QDir(build + QStringLiteral("/fixtures/dvd")).absolutePath();
}

// A disc of tests/fixtures/make_dvd.sh --variant `name`: one title of
// kDvdVariantSeconds whose frame n shows n, no menu ("loop": menus only).
constexpr int kDvdVariantSeconds = 1;
inline QString dvdVariantFolder(const char* name)
{
    return dvdFolder() + QStringLiteral("-") + QLatin1String(name);
}

// A copy of the disc's VIDEO_TS folder inside `dir`, to be damaged by a test.
inline QString copyDvd(const QString& dir)
{
    const QString source = dvdFolder() + QStringLiteral("/VIDEO_TS");
    const QString target = dir + QStringLiteral("/VIDEO_TS");
    QDir().mkpath(target);
    for (const QString& name : QDir(source).entryList(QDir::Files))
        QFile::copy(source + QLatin1Char('/') + name, target + QLatin1Char('/') + name);
    return target;
}

} // namespace fixtures
