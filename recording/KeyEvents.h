#pragma once
// The program's raw key listener: while the region window is up, Escape cancels it and Return,
// keypad Enter and Space accept it, whichever window has the keyboard focus. Called on the event
// loop, before any window sees the key.

#include "platform/PluginKit.h"

class KeyEvents : public platform::CarbonApplicationEventsMBS {
public:
    // Never swallows the key.
    bool Event_KeyboardRawKeyDown(int charCode, int keyCode, int modifiers, int keyboardType) override;
};
