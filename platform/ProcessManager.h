#pragma once
// The front application, remembered and restored by process serial number.

#include "platform/framework/ProcessManager.h"
