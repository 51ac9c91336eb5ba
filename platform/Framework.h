#pragma once
// The application framework: application and event loop, windows and controls, menus, timers,
// files and streams, pictures and graphics, sounds, dialogs, keyboard and pointer polling.

#include "platform/framework/Application.h"
#include "platform/framework/BinaryStream.h"
#include "platform/framework/Clipboard.h"
#include "platform/framework/ContextualMenu.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Conversions.h"
#include "platform/framework/Dispatch.h"
#include "platform/framework/ExportPicture.h"
#include "platform/framework/FileType.h"
#include "platform/framework/FolderItem.h"
#include "platform/framework/Graphics.h"
#include "platform/framework/MemoryBlock.h"
#include "platform/framework/MenuItem.h"
#include "platform/framework/Picture.h"
#include "platform/framework/RuntimeException.h"
#include "platform/framework/Services.h"
#include "platform/framework/Sound.h"
#include "platform/framework/Ticks.h"
#include "platform/framework/Timer.h"
#include "platform/framework/Window.h"
