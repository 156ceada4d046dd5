#pragma once
// The AVI Creator's remembered frame size and background: the "Setup"
// section's AviWidth, AviHeight and AviColor, read when the window is created
// and written when it closes.
#include <QRgb>
#include <QString>

class SettingsStore;

struct AviSetup {
    int width = 100;
    int height = 100;
    QRgb color = 0xfffeffff;   // "$00FFFFFE"
};

// A colour text: "$" and eight hexadecimal digits (00, blue, green, red), or
// a colour name ("white", "#102030"); `fallback` for anything else.
QRgb AviColorFromText(const QString& text, QRgb fallback);
// The form written back: "$00BBGGRR".
QString AviColorText(QRgb color);

// Missing values, and an empty or unreadable colour, give the defaults.
AviSetup ReadAviSetup(const SettingsStore& store);
void WriteAviSetup(SettingsStore& store, const AviSetup& setup);
