#pragma once
// Data shared with a worker thread, kept beside its mutex so that it cannot be reached unlocked,
// with the condition variable that announces its changes.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace platform::common {

template <class T> class Guarded {
public:
    // The data, reachable while this object holds the lock.
    class Access {
    public:
        T* operator->() { return data_; }
        T& operator*() { return *data_; }

    private:
        friend class Guarded;
        Access(std::mutex& m, T& data) : lock_(m), data_(&data) {}
        std::unique_lock<std::mutex> lock_;
        T* data_;
    };

    Access Lock() { return Access(mutex_, data_); }

    // Waits until pred(data) holds or stop is requested; returns pred(data).
    template <class Pred> bool Wait(Access& access, std::stop_token stop, Pred pred) {
        return changed_.wait(access.lock_, stop, [&] { return pred(*access.data_); });
    }

    // Waits until pred(data) holds or the deadline passes; returns pred(data).
    template <class Clock, class Duration, class Pred>
    bool WaitUntil(Access& access, const std::chrono::time_point<Clock, Duration>& deadline, Pred pred) {
        return changed_.wait_until(access.lock_, deadline, [&] { return pred(*access.data_); });
    }

    void NotifyAll() { changed_.notify_all(); }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    T data_{};
};

} // namespace platform::common
