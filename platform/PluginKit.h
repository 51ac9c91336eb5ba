#pragma once
// The plug-in kit's services: raw key events, window and application extensions.

#include "platform/framework/CarbonApplicationEventsMBS.h"
#include "platform/framework/Services.h"
