#pragma once
// The About box: the product's name and icon.

#include "app/WindowClass.h"

class aboutwin2 : public WindowClass {
public:
    // The open window, or a new one.
    static std::shared_ptr<aboutwin2> Instance();

    std::shared_ptr<platform::StaticText> StaticText1;
    std::shared_ptr<platform::Canvas> Canvas1;

    void AddMenuHandlers() override;
    void Event_EnableMenuItems() override;
    void Event_Open() override {}
    bool _FileClose_Action();
    bool _WindowMinimize_Action();

protected:
    void Layout() override;
    void CreateControls() override;
};
