#pragma once
// Saving a picture as an image file in a format the user picks. Runs on the event loop.

#include <filesystem>
#include <string>

#include "platform/framework/Picture.h"

namespace platform {

enum class PictureFormat { PNG, JPEG, BMP };

struct PictureWriteResult {
    bool ok = false;
    std::string error; // why the file was not written
};

// The format an extension names (".png", ".jpg", ".jpeg", ".bmp", any case); false when none.
bool PictureFormatForExtension(const std::string& extension, PictureFormat& format);

// Writes the picture into a temporary file beside `file` and renames it over `file`, so an old
// file of that name stays whole when writing fails. A mask becomes PNG transparency; JPEG and BMP
// get the picture laid on white.
PictureWriteResult WritePicture(const Picture& picture, const std::filesystem::path& file,
                                PictureFormat format);

// Asks for a file name, a folder and a format (PNG, JPEG or BMP), above every window of the
// program, then writes the picture. A name without a known extension gets the chosen format's.
// True when the file was written; false when the user cancelled or writing failed.
bool ExportPicture(const Picture& picture, const std::string& defaultName = "Untitled");

} // namespace platform
