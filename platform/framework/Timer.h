#pragma once
// A timer of a window: Mode 0 off, 1 fires once after Period and turns itself off, 2 fires every
// Period until set to another mode. Its Action runs on the event loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class Timer {
public:
    explicit Timer(std::string name = "");
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const std::string& Name() const { return name_; }
    int Mode() const { return mode_; }
    void SetMode(int mode);
    int Period() const { return period_; }
    void SetPeriod(int milliseconds);
    // Starts the current period anew.
    void Reset();
    // A number for the timer's present run, from being switched on until switched off: unique in
    // the process, new at each switching on; 0 while off. A handler tells by it whether its
    // last firing belongs to the same run.
    std::uint64_t Run() const { return mode_ == 0 ? 0 : run_; }

    std::function<void()> Action;

private:
    void Apply();
    void Fire();

    std::string name_;
    int mode_ = 0;
    int period_ = 1000;
    std::uint64_t run_ = 0;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
