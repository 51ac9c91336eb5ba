#pragma once
// An Xvfb of the test's own, with no window manager, for the paths that only run without one.
// Started in the constructor (ready when it returns), stopped in the destructor.

#include <string>

#include <sys/types.h>

class PrivateXServer {
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Ends the server now, as a crash would: its clients' connections break.
    void Kill();

    // ":N", or empty when Xvfb could not be started.
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};
