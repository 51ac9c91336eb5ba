#pragma once
// Errors of the framework. Every call from the event loop into the program goes through one
// dispatcher that hands an escaping exception to the application's Event_UnhandledException.

#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

class RuntimeException : public std::runtime_error {
public:
    explicit RuntimeException(const std::string& message) : std::runtime_error(message) {}
};

// Raised where the program uses an object that is not there.
class NilObjectException : public RuntimeException {
public:
    NilObjectException() : RuntimeException("nil object") {}
};

// The nil test that precedes every use of an object.
template <class T> T& Need(const std::shared_ptr<T>& p) {
    if (!p) {
        throw NilObjectException();
    }
    return *p;
}
template <class T> T& Need(T* p) {
    if (!p) {
        throw NilObjectException();
    }
    return *p;
}

} // namespace platform
