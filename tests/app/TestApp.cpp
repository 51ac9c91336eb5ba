/*
 * Sets up a test process to run the program. TempDir makes numbered subfolders under one mkdtemp
 * root, created on first use, and a static Cleanup object deletes that root when the process
 * exits. InitRuntime points XDG_CONFIG_HOME and HOME at fresh folders and builds the framework
 * runtime once per process. It also registers a gtest environment that destroys the runtime at
 * teardown. StartProgram runs start-up and the Open event on top of that runtime, and
 * RestartProgram clears the windows and module statics before opening again. The remaining helpers
 * read and write whole files as raw bytes for fixtures.
 */
#include "TestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/App.h"
#include "app/CaptureModule.h"
#include "app/FileGlobals.h"
#include "app/Quorvane_Module.h"
#include "app/Startup.h"
#include "platform/Framework.h"

namespace testapp {

namespace {
std::unique_ptr<platform::Runtime> g_runtime;
int g_argc = 1;
char g_arg0[] = "tillowen-test";
char* g_argv[] = {g_arg0, nullptr};
std::filesystem::path g_root;

struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        if (!g_root.empty()) {
            // The error_code overload keeps a failed removal from throwing out of a destructor at
            // exit.
            std::filesystem::remove_all(g_root, ec);
        }
    }
} g_cleanup;
} // namespace

std::filesystem::path TempDir() {
    if (g_root.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tillowen-test.XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place, so the string must stay writable.
        g_root = mkdtemp(tmpl.data());
    }
    // The counter makes each call return a distinct subfolder: d0, d1, d2 and so on.
    static int n = 0;
    auto p = g_root / ("d" + std::to_string(n++));
    std::filesystem::create_directories(p);
    return p;
}

void InitRuntime() {
    if (g_runtime) {
        return;
    }
    auto config = TempDir();
    auto home = TempDir();
    // Both variables are set before the runtime is built.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    g_runtime = std::make_unique<platform::Runtime>(g_argc, g_argv, "Tillowen");
    // Qt goes before the process's static objects do.
    struct Teardown : ::testing::Environment {
        void TearDown() override { g_runtime.reset(); }
    };
    ::testing::AddGlobalTestEnvironment(new Teardown);
}

std::filesystem::path PrefsPath() {
    return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Tillowen Prefs";
}

void StartProgram() {
    InitRuntime();
    initialize();
    _Startup();
    App().Event_Open();
}

void RestartProgram() {
    // The loop always closes index 0, so it ends only if each Close takes that window off the
    // framework's list.
    while (platform::WindowCount() > 0) {
        platform::WindowAt(0)->Close();
    }
    // Resets the module statics to their starting values, so the new Open does not inherit the
    // last run's cursor, keys or settings.
    Quorvane_Module::SaveFolder.reset();
    Quorvane_Module::SelectedCursor.clear();
    Quorvane_Module::CursorOffsetX = Quorvane_Module::CursorOffsetY = 0;
    Quorvane_Module::KeyCommand = Quorvane_Module::KeyOption = false;
    Quorvane_Module::KeyControl = Quorvane_Module::KeyShift = false;
    Quorvane_Module::audioSettings.clear();
    Quorvane_Module::AcceptAgreement = false;
    CaptureModule::CaptureSettings.clear();
    FileGlobals::quiting = false;
    _MakeDefaultView();
    App().Event_Open();
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteCursorFile(const std::filesystem::path& file, int w, int h) {
    const auto be16 = [](int v) {
        return std::string{static_cast<char>((v >> 8) & 255), static_cast<char>(v & 255)};
    };
    // The file layout is two big-endian 8-byte offsets, then 16-bit width and height, then w*h red
    // RGB triples, then w*h zero triples. For a 2x2 cursor that gives 16+4+12+12 = 44 bytes.
    const std::string seven("\x40\x1c\0\0\0\0\0\0", 8); // 7.0, big-endian
    std::string bytes = seven + seven + be16(w) + be16(h);
    for (int i = 0; i < w * h; ++i) {
        bytes += std::string("\xff\0\0", 3);
    }
    for (int i = 0; i < w * h; ++i) {
        bytes += std::string(3, '\0');
    }
    WriteFile(file, bytes);
}

} // namespace testapp
