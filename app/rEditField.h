#pragma once
// The text field of the numeric entry fields: while it has the focus it offers its own Select All and
// gives Cut, Copy, Paste and Clear their own captions.

#include "platform/Framework.h"

class rEditField : public platform::EditField {
public:
    rEditField(platform::Window& owner, std::string name, int index = -1);

    void Event_EnableMenuItems() override;
    bool _EditSelectAll_Action();
};
