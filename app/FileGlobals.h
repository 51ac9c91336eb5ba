#pragma once
// File names: stem and extension, and a name not yet taken in a folder. Lengths count characters;
// a generated name keeps within 30 of them.

#include <string>

#include "platform/Framework.h"

namespace FileGlobals {

// Set by File > Quit; from then on activation and menu enabling do nothing.
inline bool quiting = false;

std::string GetExtension(const std::string& name);
std::string GetNameNoExtension(const std::string& name);
std::string GetTrimName(const std::string& name, int k);
std::string trimNumber(const std::string& stem);
bool FileNameExists(const std::string& name, const platform::FolderItem& folder);
std::string GetUniqueName(const std::string& name, const platform::FolderItem& folder);

} // namespace FileGlobals
