#pragma once
// One running copy per user. The first start holds a lock in the user's runtime folder and
// listens on a local socket beside it; a later start hands its documents to that copy over the
// socket and ends, before it touches anything of the first copy's.
//
// Everything runs on the thread of the event loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SingleInstance {
public:
    enum class Role {
        First,      // this is the only copy: it holds the lock
        HandedOver, // another copy runs and took the documents
        Failed,     // another copy runs but did not take them (reason says why)
        Unguarded,  // no private runtime folder: runs without the guard (reason says why)
    };

    // appName names the folder in the runtime folder ("tillowen").
    explicit SingleInstance(std::string appName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock or hands the absolute paths to the copy that holds it. Waits a few seconds
    // for a copy that is still starting or ending.
    Role Claim(const std::vector<std::string>& absolutePaths, std::string* reason);

    // After Claim gave First: takes hand-overs. Each calls onDocuments with its paths once Ready
    // was called (those that come earlier wait for it). False, with a reason, when the socket
    // cannot be made; the lock is still held.
    bool Listen(std::function<void(const std::vector<std::string>&)> onDocuments, std::string* reason);
    // The program is open: hand-overs go to onDocuments from now on.
    void Ready();
    // The program is ending: later starts are told to wait until this copy has gone.
    void Closing();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
