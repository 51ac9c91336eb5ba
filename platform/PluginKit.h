#pragma once
// The plug-in kit's services: raw key events, the sound grabber, screenshots, window and
// application extensions.

#include "platform/framework/CarbonApplicationEventsMBS.h"
#include "platform/framework/QTGrabberMBS.h"
#include "platform/framework/ScreenSettle.h"
#include "platform/framework/Screenshot.h"
#include "platform/framework/Services.h"
