#pragma once
// Raw key-down events of the whole application, with Mac virtual key codes (53 Escape, 36 Return,
// 76 keypad Enter, 49 Space, 123-126 arrows, F1-F12 122 120 99 118 96 97 98 100 101 109 103 111),
// delivered before any window sees the key.

namespace platform {

class CarbonApplicationEventsMBS {
public:
    CarbonApplicationEventsMBS();
    virtual ~CarbonApplicationEventsMBS();
    CarbonApplicationEventsMBS(const CarbonApplicationEventsMBS&) = delete;
    CarbonApplicationEventsMBS& operator=(const CarbonApplicationEventsMBS&) = delete;

    // Starts the delivery of key-down events to Event_KeyboardRawKeyDown.
    void Listen();

    // Returns true to swallow the key.
    virtual bool Event_KeyboardRawKeyDown(int charCode, int keyCode, int modifiers, int keyboardType) {
        (void)charCode, (void)keyCode, (void)modifiers, (void)keyboardType;
        return false;
    }

private:
    bool listening_ = false;
};

// The Mac virtual key code of a Qt key, or -1.
int MacKeyCodeForQtKey(int qtKey);

} // namespace platform
