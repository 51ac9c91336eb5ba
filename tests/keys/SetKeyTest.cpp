// "Stop/Start Keys..." and the start/stop key window of the running program: it shows the four
// flags, OK stores the boxes into them, Cancel (button or key) leaves them alone, and the window
// closes itself either way.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>

#include "KeysTestSupport.h"
#include "TestApp.h"
#include "app/Quorvane_Module.h"
#include "keys/SetKey.h"
#include "recording/Main.h"

using namespace keystest;

namespace {

using Flags = std::array<bool, 4>; // the Command, Option, Control and Shift flags

Flags StoredFlags() {
    return {Quorvane_Module::KeyCommand, Quorvane_Module::KeyOption, Quorvane_Module::KeyControl,
            Quorvane_Module::KeyShift};
}

void Store(const Flags& f) {
    Quorvane_Module::KeyCommand = f[0];
    Quorvane_Module::KeyOption = f[1];
    Quorvane_Module::KeyControl = f[2];
    Quorvane_Module::KeyShift = f[3];
}

Flags Boxes(SetKey& w) {
    return {w.CheckBox1->Value(), w.CheckBox2->Value(), w.CheckBox3->Value(), w.CheckBox4->Value()};
}

void SetBoxes(SetKey& w, const Flags& f) {
    w.CheckBox1->SetValue(f[0]);
    w.CheckBox2->SetValue(f[1]);
    w.CheckBox3->SetValue(f[2]);
    w.CheckBox4->SetValue(f[3]);
}

class SetKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        testapp::StartProgram();
        main = Main::Instance();
    }
    // "Stop/Start Keys...", with the window answered by `user`.
    void Run(std::function<void(SetKey&)> user) {
        Answerer a;
        a.Then<SetKey>(std::move(user)).Start();
        main->PushButton3_Action();
        EXPECT_TRUE(a.Done());
        EXPECT_EQ(OpenWindow<SetKey>(), nullptr) << "the window closes itself";
    }
    // Whether the key poll matches the stored combination while xdotool holds `keys`.
    bool HeldMatches(const char* keys) {
        EXPECT_EQ(std::system((std::string("xdotool keydown ") + keys).c_str()), 0);
        WaitFor([] { return false; }, 150);
        const bool match = main->KeyCapture();
        EXPECT_EQ(std::system((std::string("xdotool keyup ") + keys).c_str()), 0);
        WaitFor([] { return false; }, 100);
        return match;
    }
    std::shared_ptr<Main> main;
};

TEST_F(SetKeyTest, AFirstStartShowsCommandAndOptionAndTheWindowAsDesigned) {
    Run([](SetKey& w) {
        EXPECT_EQ(w.Title(), "Start/Stop Capture");
        EXPECT_EQ(w.Width(), 212);
        EXPECT_EQ(w.Height(), 240);
        EXPECT_EQ(Boxes(w), (Flags{true, true, false, false}));
        EXPECT_EQ(w.CheckBox4->Caption(), "Shift");
        EXPECT_EQ(w.GroupBox1->Caption(), "Key Combo");
        EXPECT_TRUE(w.PushButton1->IsDefault());
        EXPECT_TRUE(w.PushButton2->IsCancel());
        w.PushButton2->Push();
    });
    EXPECT_EQ(StoredFlags(), (Flags{true, true, false, false}));
}

struct EndCase {
    const char* name;
    Flags before, ticked;
    // Keys typed into the window to end it, or empty to press `ok` or Cancel in code.
    const char* keys;
    bool ok;
    Flags after;
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class SetKeyEnd : public SetKeyTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SetKeyEnd, OkStoresTheBoxesAndCancelLeavesTheFlags) {
    const auto& c = GetParam();
    Store(c.before);
    Run([&](SetKey& w) {
        EXPECT_EQ(Boxes(w), c.before) << "the boxes open with the flags";
        SetBoxes(w, c.ticked);
        if (*c.keys) {
            EXPECT_TRUE(TypeKeys(c.keys));
        } else if (c.ok) {
            w.PushButton1->Push();
        } else {
            w.PushButton2->Push();
        }
    });
    EXPECT_EQ(StoredFlags(), c.after);
    // The next opening is a new window showing the flags as they are now.
    Run([&](SetKey& w) {
        EXPECT_EQ(Boxes(w), c.after);
        w.PushButton2->Push();
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, SetKeyEnd,
                         ::testing::Values(EndCase{"ReturnStoresOnlyShift",
                                                   {true, true, false, false},
                                                   {false, false, false, true},
                                                   "Return",
                                                   true,
                                                   {false, false, false, true}},
                                           EndCase{"OkStoresNoKeyAtAll",
                                                   {true, true, false, false},
                                                   {false, false, false, false},
                                                   "",
                                                   true,
                                                   {false, false, false, false}},
                                           EndCase{"OkStoresAllFour",
                                                   {false, false, false, false},
                                                   {true, true, true, true},
                                                   "",
                                                   true,
                                                   {true, true, true, true}},
                                           EndCase{"EscapeKeepsTheFlags",
                                                   {true, false, true, false},
                                                   {false, true, false, true},
                                                   "Escape",
                                                   false,
                                                   {true, false, true, false}},
                                           EndCase{"CancelKeepsTheFlags",
                                                   {false, true, false, true},
                                                   {true, false, true, false},
                                                   "",
                                                   false,
                                                   {false, true, false, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each box is labelled with the key of this keyboard that its flag stands for: ticking a box alone
// makes that key, held alone, the combination.
TEST_F(SetKeyTest, EachBoxNamesTheKeyThePollReads) {
    const char* const keys[] = {"Ctrl", "Alt", "Super", "Shift"};
    for (int box = 0; box < 4; ++box) {
        SCOPED_TRACE(keys[box]);
        Run([&](SetKey& w) {
            const std::shared_ptr<platform::CheckBox> boxes[] = {w.CheckBox1, w.CheckBox2, w.CheckBox3,
                                                                 w.CheckBox4};
            EXPECT_EQ(boxes[box]->Caption(), keys[box]);
            Flags only{};
            only[static_cast<std::size_t>(box)] = true;
            SetBoxes(w, only);
            w.PushButton1->Push();
        });
        for (int key = 0; key < 4; ++key) {
            std::string name = keys[key];
            name[0] = static_cast<char>(std::tolower(name[0]));
            EXPECT_EQ(HeldMatches(name.c_str()), key == box) << "holding " << keys[key];
        }
    }
}

// What OK stores is what the key poll matches: the exact set held, and never an empty one.
TEST_F(SetKeyTest, TheStoredCombinationIsTheOneTheKeyPollMatches) {
    Run([](SetKey& w) {
        SetBoxes(w, {false, false, false, true});
        w.PushButton1->Push();
    });
    EXPECT_TRUE(HeldMatches("shift"));
    EXPECT_FALSE(HeldMatches("ctrl+shift"));

    Run([](SetKey& w) {
        SetBoxes(w, {false, false, false, false});
        w.PushButton1->Push();
    });
    EXPECT_FALSE(HeldMatches("shift"));
    EXPECT_FALSE(main->KeyCapture()) << "nothing held";
}

} // namespace
