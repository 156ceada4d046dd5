// The AVI Creator's "Setup" values: frame size and background colour in
// either of the colour forms, written back as "$00BBGGRR".
#include "avi/avi_setup.h"
#include "platform/settings/settings_store.h"
#include "test_support.h"

#include <gtest/gtest.h>

// Without a stored value, the size is 100x100 and the colour is the near-white default. An empty
// colour and a width that is not a number fall back the same way.
TEST(AviSetup, DefaultsWhenMissingOrEmpty)
{
    test::ScratchDir dir;
    SettingsStore store(dir.file("k.ini"));
    AviSetup setup = ReadAviSetup(store);
    EXPECT_EQ(setup.width, 100);
    EXPECT_EQ(setup.height, 100);
    EXPECT_EQ(setup.color, qRgb(0xfe, 0xff, 0xff));
    store.writeText("Setup", "AviColor", "");
    store.writeText("Setup", "AviWidth", "wide");
    setup = ReadAviSetup(store);
    EXPECT_EQ(setup.color, qRgb(0xfe, 0xff, 0xff));
    EXPECT_EQ(setup.width, 100);
}

TEST(AviSetup, RoundTripOfSizeAndBothColourForms)
{
    // Stored colours are "$00BBGGRR" hex, with blue in the high byte and either letter case, or a
    // colour name; text that is neither gives the default colour.
    const struct {
        const char* stored;
        QRgb color;
    } cases[] = {
        {"$00FFFFFE", qRgb(0xfe, 0xff, 0xff)},
        {"$00302010", qRgb(0x10, 0x20, 0x30)},   // blue, green, red
        {"$00ff0000", qRgb(0, 0, 0xff)},
        {"red", qRgb(0xff, 0, 0)},
        {"navy", qRgb(0, 0, 0x80)},
        {"not a colour", qRgb(0xfe, 0xff, 0xff)},
    };
    for (const auto& c : cases) {
        test::ScratchDir dir;
        {
            SettingsStore store(dir.file("k.ini"));
            store.writeText("Setup", "AviColor", c.stored);
            store.writeInteger("Setup", "AviWidth", 320);
            store.writeInteger("Setup", "AviHeight", 240);
        }
        SettingsStore store(dir.file("k.ini"));
        const AviSetup setup = ReadAviSetup(store);
        EXPECT_EQ(setup.color, c.color) << c.stored;
        EXPECT_EQ(setup.width, 320);
        EXPECT_EQ(setup.height, 240);
        WriteAviSetup(store, setup);
        // After writing, the text is always the hex form, even for names: "red" comes back as
        // "$000000FF".
        EXPECT_EQ(store.readText("Setup", "AviColor", ""), AviColorText(c.color));
        EXPECT_EQ(AviColorFromText(AviColorText(c.color), 0), c.color);
    }
    EXPECT_EQ(AviColorText(qRgb(0x10, 0x20, 0x30)), "$00302010");
}
