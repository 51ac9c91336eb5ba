#pragma once
// The base of the program's document and dialog windows: it passes the window's activation on to
// the subclass's Activate.

#include "platform/Framework.h"

class WindowClass : public platform::Window {
public:
    void Event_Activate() final { Activate(); }

protected:
    virtual void Activate() {}
};
