/*
 * Converts the AVI Creator's remembered frame size and background between AviSetup and the
 * settings store's "Setup" section. Colours go out as "$" and eight hexadecimal digits in blue,
 * green, red order, and come back through the same parser, which also takes colour names.
 */
#include "avi/avi_setup.h"

#include "platform/settings/settings_store.h"

#include <QColor>
#include <QRegularExpression>

namespace {

const QString kSetup = QStringLiteral("Setup");

} // namespace

// Exactly eight digits must follow "$", and the top byte is ignored; "$00FFFFFE" gives blue 0xFF,
// green 0xFF, red 0xFE, i.e. qRgb(254, 255, 255) = 0xfffeffff, the struct's default.
QRgb AviColorFromText(const QString& text, QRgb fallback)
{
    static const QRegularExpression hex(QStringLiteral("^\\$[0-9A-Fa-f]{8}$"));
    if (hex.match(text).hasMatch()) {
        const uint bgr = text.mid(1).toUInt(nullptr, 16);
        return qRgb(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
    }
    const QColor named = QColor::fromString(text);
    return named.isValid() ? named.rgb() : fallback;
}

QString AviColorText(QRgb color)
{
    // Alpha is dropped, so only the colour survives a round trip.
    const uint bgr = uint(qBlue(color)) << 16 | uint(qGreen(color)) << 8 | uint(qRed(color));
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

AviSetup ReadAviSetup(const SettingsStore& store)
{
    // Each read falls back to the struct's own default, so a missing key keeps 100 or 0xfffeffff.
    AviSetup setup;
    setup.height = store.readInteger(kSetup, QStringLiteral("AviHeight"), setup.height);
    setup.width = store.readInteger(kSetup, QStringLiteral("AviWidth"), setup.width);
    setup.color = AviColorFromText(store.readText(kSetup, QStringLiteral("AviColor"), QString()), setup.color);
    return setup;
}

void WriteAviSetup(SettingsStore& store, const AviSetup& setup)
{
    store.writeInteger(kSetup, QStringLiteral("AviWidth"), setup.width);
    store.writeInteger(kSetup, QStringLiteral("AviHeight"), setup.height);
    store.writeText(kSetup, QStringLiteral("AviColor"), AviColorText(setup.color));
}
