#pragma once
// All control kinds the program's windows use.

#include "platform/framework/BevelButton.h"
#include "platform/framework/Canvas.h"
#include "platform/framework/CheckBox.h"
#include "platform/framework/DisclosureTriangle.h"
#include "platform/framework/EditField.h"
#include "platform/framework/ImageWell.h"
#include "platform/framework/ListBox.h"
#include "platform/framework/GroupBox.h"
#include "platform/framework/PopupMenu.h"
#include "platform/framework/ProgressBar.h"
#include "platform/framework/PushButton.h"
#include "platform/framework/Separator.h"
#include "platform/framework/Slider.h"
#include "platform/framework/StaticText.h"
#include "platform/framework/Timer.h"
#include "platform/framework/VerticalSeparator.h"
