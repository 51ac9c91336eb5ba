#include "platform/framework/SingleInstance.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/common/UniqueFd.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// The hand-over: "OPEN", then every path, each ended by a zero byte, then one more zero byte.
// The running copy answers "ok\n", or "wait\n" while it is ending.
const std::string kHeader = "OPEN";
constexpr std::size_t kMaxMessage = 1 << 20;
constexpr auto kClaimPatience = std::chrono::seconds(10);
constexpr int kReplyPatienceMs = 15000;
constexpr int kStalledConnectionMs = 10000;
// A hand-over takes one short connection; more at once than this are a stuck or runaway client,
// and the oldest of them gives way to the newest.
constexpr std::size_t kMaxConnections = 16;
// With no descriptor left for a new connection, the listener rests this long before trying
// again, rather than being woken for the same waiting connection at once, over and over.
constexpr int kOutOfDescriptorsPauseMs = 250;

using common::UniqueFd;

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The user's own folder for the lock and the socket: in the runtime folder, made private to
// this user; a folder somebody else made or can reach is refused.
bool PrivateFolder(const std::string& appName, fs::path* out, std::string* reason) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    fs::path dir;
    if (runtime && runtime[0] == '/') {
        dir = fs::path(runtime) / appName;
    } else {
        // Without a runtime folder, one of our own in the temporary folder.
        const char* tmp = std::getenv("TMPDIR");
        dir = fs::path(tmp && tmp[0] == '/' ? tmp : "/tmp") /
              (appName + "-" + std::to_string(static_cast<long>(getuid())));
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        *reason = SystemError("cannot make \"" + dir.string() + "\"");
        return false;
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        *reason = SystemError("cannot look at \"" + dir.string() + "\"");
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        *reason = "\"" + dir.string() + "\" is not a folder private to this user";
        return false;
    }
    *out = dir;
    return true;
}

bool SocketAddress(const fs::path& path, sockaddr_un* addr, std::string* reason) {
    *addr = {};
    addr->sun_family = AF_UNIX;
    const std::string& p = path.native();
    if (p.size() >= sizeof addr->sun_path) {
        *reason = "the socket path \"" + p + "\" is too long";
        return false;
    }
    std::memcpy(addr->sun_path, p.c_str(), p.size() + 1);
    return true;
}

bool PeerIsThisUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

enum class Answer { Taken, Wait, NotListening, Failed };

// One try at handing the paths to the running copy.
Answer HandOver(const fs::path& socketPath, const std::string& message, std::string* reason) {
    sockaddr_un addr{};
    if (!SocketAddress(socketPath, &addr, reason)) {
        return Answer::Failed;
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) {
        *reason = SystemError("cannot make a socket");
        return Answer::Failed;
    }
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN) {
            return Answer::NotListening;
        }
        *reason = SystemError("cannot connect to \"" + socketPath.string() + "\"");
        return Answer::Failed;
    }
    if (!PeerIsThisUser(fd.get())) {
        *reason = "\"" + socketPath.string() + "\" is served by another user";
        return Answer::Failed;
    }
    for (std::size_t sent = 0; sent < message.size();) {
        ssize_t n = ::send(fd.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            *reason = SystemError("cannot send the documents");
            return Answer::Failed;
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string reply;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyPatienceMs);
    while (reply.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            *reason = "the running copy did not answer";
            return Answer::Failed;
        }
        pollfd p{fd.get(), POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            continue;
        }
        char buf[64];
        ssize_t n = ::recv(fd.get(), buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A copy that ends while we talk closes without an answer: try again.
            return Answer::Wait;
        }
        reply.append(buf, static_cast<std::size_t>(n));
    }
    if (reply.rfind("ok\n", 0) == 0) {
        return Answer::Taken;
    }
    if (reply.rfind("wait\n", 0) == 0) {
        return Answer::Wait;
    }
    *reason = "the running copy answered \"" + reply.substr(0, reply.find('\n')) + "\"";
    return Answer::Failed;
}

// The paths of a complete message; false while it is incomplete. A malformed one sets *bad.
bool ParseMessage(const std::string& data, std::vector<std::string>* paths, bool* bad) {
    *bad = false;
    std::size_t end = data.find('\0');
    if (end == std::string::npos) {
        *bad = data.size() > kHeader.size();
        return false;
    }
    if (data.compare(0, end, kHeader) != 0) {
        *bad = true;
        return false;
    }
    std::vector<std::string> out;
    std::size_t pos = end + 1;
    while (true) {
        std::size_t next = data.find('\0', pos);
        if (next == std::string::npos) {
            return false;
        }
        if (next == pos) {
            *paths = std::move(out);
            return true;
        }
        out.push_back(data.substr(pos, next - pos));
        pos = next + 1;
    }
}

} // namespace

struct SingleInstance::Impl {
    struct Connection {
        UniqueFd fd;
        std::unique_ptr<QSocketNotifier> notifier;
        std::unique_ptr<QTimer> timeout;
        std::string data;
        std::uint64_t serial = 0; // the order of acceptance
        bool dropped = false;     // closed on the next turn of the event loop
    };

    // Owns the queued calls below, so none runs once this is gone.
    QObject context;
    std::string appName;
    fs::path folder;
    UniqueFd lock;
    UniqueFd listener;
    fs::path socketPath;
    std::unique_ptr<QSocketNotifier> acceptNotifier;
    std::map<int, std::unique_ptr<Connection>> connections;
    std::uint64_t accepted = 0;
    std::function<void(const std::vector<std::string>&)> onDocuments;
    std::vector<std::vector<std::string>> pending;
    bool ready = false;
    bool closing = false;

    void Accept() {
        while (true) {
            int c = ::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (c < 0 && errno == EINTR) {
                continue;
            }
            if (c < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    RestListening();
                }
                return;
            }
            UniqueFd fd(c);
            // The folder is private, but the peer is checked all the same: only this user's own
            // starts may open files in this copy.
            if (!PeerIsThisUser(c)) {
                continue;
            }
            if (LiveConnections() >= kMaxConnections) {
                DropOldest();
            }
            auto conn = std::make_unique<Connection>();
            conn->fd = std::move(fd);
            conn->serial = ++accepted;
            conn->notifier = std::make_unique<QSocketNotifier>(c, QSocketNotifier::Read);
            QObject::connect(conn->notifier.get(), &QSocketNotifier::activated, [this, c] { Read(c); });
            conn->timeout = std::make_unique<QTimer>();
            conn->timeout->setSingleShot(true);
            QObject::connect(conn->timeout.get(), &QTimer::timeout, [this, c] { Drop(c); });
            conn->timeout->start(kStalledConnectionMs);
            connections[c] = std::move(conn);
        }
    }

    std::size_t LiveConnections() const {
        std::size_t n = 0;
        for (const auto& [fd, conn] : connections) {
            n += conn->dropped ? 0 : 1;
        }
        return n;
    }

    void DropOldest() {
        const Connection* oldest = nullptr;
        for (const auto& [fd, conn] : connections) {
            if (!conn->dropped && (!oldest || conn->serial < oldest->serial)) {
                oldest = conn.get();
            }
        }
        if (oldest) {
            Drop(oldest->fd.get());
        }
    }

    // Out of descriptors: the waiting connection would wake the listener again at once. It
    // rests a moment instead, and the oldest connection makes room for the waiting one.
    void RestListening() {
        if (!acceptNotifier || !acceptNotifier->isEnabled()) {
            return;
        }
        acceptNotifier->setEnabled(false);
        DropOldest();
        QTimer::singleShot(kOutOfDescriptorsPauseMs, &context, [this] {
            if (acceptNotifier) {
                acceptNotifier->setEnabled(true);
            }
        });
    }

    // Removed on the next turn of the event loop, never inside its own notifier's signal.
    void Drop(int c) {
        auto it = connections.find(c);
        if (it == connections.end() || it->second->dropped) {
            return;
        }
        it->second->dropped = true;
        it->second->notifier->setEnabled(false);
        it->second->timeout->stop();
        QTimer::singleShot(0, &context, [this, c] { connections.erase(c); });
    }

    void Reply(int c, const std::string& text) {
        (void)::send(c, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    void Read(int c) {
        auto it = connections.find(c);
        if (it == connections.end() || it->second->dropped) {
            return;
        }
        Connection& conn = *it->second;
        char buf[4096];
        while (true) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            }
            if (n <= 0) {
                Drop(c);
                return;
            }
            conn.data.append(buf, static_cast<std::size_t>(n));
            if (conn.data.size() > kMaxMessage) {
                Drop(c);
                return;
            }
        }
        std::vector<std::string> paths;
        bool bad = false;
        if (!ParseMessage(conn.data, &paths, &bad)) {
            if (bad) {
                Drop(c);
            }
            return;
        }
        if (closing) {
            Reply(c, "wait\n");
            Drop(c);
            return;
        }
        Reply(c, "ok\n");
        Drop(c);
        Deliver(std::move(paths));
    }

    void Deliver(std::vector<std::string> paths) {
        if (!ready) {
            pending.push_back(std::move(paths));
            return;
        }
        // Run from the event loop, not inside the socket's signal: opening a movie may show a
        // message and wait.
        QTimer::singleShot(0, &context, [this, paths = std::move(paths)] {
            if (onDocuments && !closing) {
                onDocuments(paths);
            }
        });
    }
};

SingleInstance::SingleInstance(std::string appName) : impl_(std::make_unique<Impl>()) {
    impl_->appName = std::move(appName);
}

SingleInstance::~SingleInstance() {
    impl_->connections.clear();
    impl_->acceptNotifier.reset();
    if (impl_->listener) {
        impl_->listener.Reset();
        // Still under the lock: no later copy listens there yet.
        ::unlink(impl_->socketPath.c_str());
    }
    impl_->lock.Reset();
}

SingleInstance::Role SingleInstance::Claim(const std::vector<std::string>& absolutePaths,
                                           std::string* reason) {
    std::string why;
    if (!PrivateFolder(impl_->appName, &impl_->folder, &why)) {
        *reason = why;
        return Role::Unguarded;
    }
    fs::path lockPath = impl_->folder / "lock";
    impl_->socketPath = impl_->folder / "socket";
    impl_->lock = UniqueFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!impl_->lock) {
        *reason = SystemError("cannot open \"" + lockPath.string() + "\"");
        return Role::Unguarded;
    }
    std::string message = kHeader + '\0';
    for (const auto& p : absolutePaths) {
        if (!p.empty()) {
            message += p + '\0';
        }
    }
    message += '\0';

    auto deadline = std::chrono::steady_clock::now() + kClaimPatience;
    while (true) {
        // The kernel lets go of a killed copy's lock, so a stale socket never blocks a start.
        if (::flock(impl_->lock.get(), LOCK_EX | LOCK_NB) == 0) {
            return Role::First;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *reason = SystemError("cannot lock \"" + lockPath.string() + "\"");
            impl_->lock.Reset();
            return Role::Unguarded;
        }
        switch (HandOver(impl_->socketPath, message, &why)) {
        case Answer::Taken:
            impl_->lock.Reset();
            return Role::HandedOver;
        case Answer::Failed:
            *reason = why;
            impl_->lock.Reset();
            return Role::Failed;
        case Answer::Wait:
        case Answer::NotListening:
            break; // the running copy is starting or ending
        }
        if (std::chrono::steady_clock::now() > deadline) {
            *reason = "the running copy does not answer on \"" + impl_->socketPath.string() + "\"";
            impl_->lock.Reset();
            return Role::Failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool SingleInstance::Listen(std::function<void(const std::vector<std::string>&)> onDocuments,
                            std::string* reason) {
    impl_->onDocuments = std::move(onDocuments);
    sockaddr_un addr{};
    if (!SocketAddress(impl_->socketPath, &addr, reason)) {
        return false;
    }
    // Left by a copy that was killed: we hold the lock, so nobody listens there.
    ::unlink(impl_->socketPath.c_str());
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) {
        *reason = SystemError("cannot make a socket");
        return false;
    }
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(impl_->socketPath.c_str(), 0600) != 0 || ::listen(fd.get(), 8) != 0) {
        *reason = SystemError("cannot listen on \"" + impl_->socketPath.string() + "\"");
        ::unlink(impl_->socketPath.c_str());
        return false;
    }
    impl_->listener = std::move(fd);
    impl_->acceptNotifier = std::make_unique<QSocketNotifier>(impl_->listener.get(), QSocketNotifier::Read);
    Impl* impl = impl_.get();
    QObject::connect(impl_->acceptNotifier.get(), &QSocketNotifier::activated, [impl] { impl->Accept(); });
    return true;
}

void SingleInstance::Ready() {
    impl_->ready = true;
    auto pending = std::move(impl_->pending);
    impl_->pending.clear();
    for (auto& paths : pending) {
        impl_->Deliver(std::move(paths));
    }
}

void SingleInstance::Closing() {
    impl_->closing = true;
}

} // namespace platform
