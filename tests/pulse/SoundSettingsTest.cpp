#include "SoundSettings.h"

#include <gtest/gtest.h>

using platform::pulse::SoundSettings;

TEST(SoundSettings, TextGivesBackWhatWasStored) {
    const SoundSettings cases[] = {
        {"", 48000, 2},
        {"tw_sine.monitor", 44100, 1},
        {"alsa_input.usb-Mic;rate=8000", 16000, 2}, // a separator inside the name
        {"a=b\\c;;==\\", 96000, 8},                 // every character that needs escaping
        {"Mikrofon vorne (Ä)", 8000, 1},
        {"trailing\\", 192000, 6},
        {"tone.monitor", 48000, 2, "Monitor of ToneSink; a=b\\"}, // as the settings dialog lists it
    };
    for (const auto& s : cases) {
        EXPECT_EQ(SoundSettings::FromText(s.ToText()), s) << s.ToText();
    }
}

TEST(SoundSettings, BrokenFieldsFallBackToDefaults) {
    const SoundSettings defaults;
    struct Case {
        const char* text;
        SoundSettings expected;
    };
    const Case cases[] = {
        {"", defaults},
        {"garbage", defaults},
        {";;;===", defaults},
        {"rate=abc;channels=", defaults},
        {"rate=44100x;channels=-1", defaults},
        {"rate=99999999999999999999;channels=2", defaults},
        {"rate=100;channels=0", defaults},    // out of range
        {"rate=400000;channels=9", defaults}, // out of range
        {"source=abc\\", defaults},           // a lone escape at the end
        // Good fields survive beside broken and unknown ones.
        {"source=mic;rate=oops;channels=1", {"mic", 48000, 1}},
        {"volume=3;channels=1;source=x\\;y;future=1", {"x;y", 48000, 1}},
        {"rate=22050", {"", 22050, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SoundSettings::FromText(c.text), c.expected) << c.text;
    }
}

TEST(SoundSettings, TextFormIsReadable) {
    EXPECT_EQ((SoundSettings{"a;b", 44100, 1}.ToText()), "source=a\\;b;rate=44100;channels=1");
    EXPECT_EQ((SoundSettings{"a", 44100, 1, "Monitor of A=1"}.ToText()),
              "source=a;rate=44100;channels=1;description=Monitor of A\\=1");
}
