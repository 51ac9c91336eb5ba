#pragma once
// Runs the program's start-up inside a test process, against a private preferences folder.
// Each test case runs in its own process (gtest_discover_tests), so the program's singletons are
// fresh in every case.

#include <filesystem>
#include <string>

namespace testapp {

// A fresh temporary folder, removed at process exit.
std::filesystem::path TempDir();

// Points XDG_CONFIG_HOME and HOME at fresh folders and makes the framework's run time.
void InitRuntime();

// The preferences file of the private folder.
std::filesystem::path PrefsPath();

// The start-up routine and the application's Open event, as the program runs them.
void StartProgram();
// As if the program ended and started again: fresh windows and settings, then the Open event.
void RestartProgram();

std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& bytes);
// A cursor file of w x h red pixels, fully opaque, whose offset is (7, 7).
void WriteCursorFile(const std::filesystem::path& file, int w, int h);

} // namespace testapp
