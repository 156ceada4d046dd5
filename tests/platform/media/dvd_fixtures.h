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

// A copy of the VIDEO_TS folder of the disc in `disc` (default: the menu
// disc) inside `dir`, to be damaged by a test.
inline QString copyDvd(const QString& dir, const QString& disc = dvdFolder())
{
    const QString source = disc + QStringLiteral("/VIDEO_TS");
    const QString target = dir + QStringLiteral("/VIDEO_TS");
    QDir().mkpath(target);
    for (const QString& name : QDir(source).entryList(QDir::Files))
        QFile::copy(source + QLatin1Char('/') + name, target + QLatin1Char('/') + name);
    return target;
}

// Writes `bytes` at `offset` into both NAME.IFO and its backup NAME.BUP in
// `videoTs` (damage in one only would be mended by the other).
inline bool damageIfo(const QString& videoTs, const QString& name, qint64 offset, const QByteArray& bytes)
{
    for (const char* extension : {".IFO", ".BUP"}) {
        QFile file(videoTs + QLatin1Char('/') + name + QLatin1String(extension));
        if (!file.open(QIODevice::ReadWrite) || !file.seek(offset) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// The one-title disc ("wide" variant) with the first title chain's start
// moved to byte 0xF3 of its table (byte 0x100f of VTS_01_0.IFO and .BUP): the
// chain libdvdread then reads has programs but no program map, which
// libdvdnav follows. Returns the folder holding VIDEO_TS.
inline QString discWithMovedTitleChain(const QString& dir)
{
    const QString videoTs = copyDvd(dir, dvdVariantFolder("wide"));
    return damageIfo(videoTs, QStringLiteral("VTS_01_0"), 0x100f, QByteArray(1, char(0xf3))) ? dir : QString();
}

// An ISO 9660/UDF image of the disc in `disc` (a folder holding VIDEO_TS),
// as a DVD is mastered; empty when the image cannot be made.
inline QString makeDvdImage(const QString& disc, const QString& image)
{
    QFile::remove(image);
    const test::ToolResult made = test::runTool(QStringLiteral("genisoimage"),
                                                {QStringLiteral("-quiet"), QStringLiteral("-dvd-video"),
                                                 QStringLiteral("-o"), image, disc});
    return made.exitCode == 0 ? image : QString();
}

} // namespace fixtures
