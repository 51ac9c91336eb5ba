// tw_idleclients SOCKET COUNT: a runaway client of a local socket. Opens up to COUNT connections
// (trying for about five seconds) that never send a byte, prints how many the socket took, and
// holds them until it is killed.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 || std::strlen(argv[1]) >= sizeof(sockaddr_un{}.sun_path)) {
        std::fprintf(stderr, "usage: tw_idleclients SOCKET COUNT\n");
        return 2;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, argv[1]);
    const long count = std::strtol(argv[2], nullptr, 10);
    long connected = 0;
    // For up to five seconds, as fast as the listener takes them.
    for (int tries = 0; connected < count && tries < 2500;) {
        // Non-blocking: a listener whose queue is full refuses at once instead of holding us.
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            break;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
            ++connected; // kept open, never written to
        } else {
            ::close(fd);
            ++tries;
            ::usleep(2000);
        }
    }
    std::printf("%ld\n", connected);
    std::fflush(stdout);
    while (true) {
        ::pause();
    }
}
