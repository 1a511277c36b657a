// Another local process that opens connections to a port and sends nothing on them, for tests of
// what such connections may cost the program that listens there.
//   yarro_idle_connections_child PORT COUNT [refill]
// Opens COUNT connections to 127.0.0.1:PORT at once (without waiting for each to be taken) and
// prints "opened N", N those the system did not refuse outright. Then prints "closed N" whenever
// more of them have been closed by the other side (N in all); with "refill", opens a new one for
// each one closed, so that COUNT stay open. Closes them all and exits when its standard input
// ends. Exits 2 on bad arguments.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv)
{
    const int port = argc >= 3 ? std::atoi(argv[1]) : 0;
    const int count = argc >= 3 ? std::atoi(argv[2]) : 0;
    const bool refill = argc == 4 && std::strcmp(argv[3], "refill") == 0;
    if (port <= 0 || port > 65535 || count <= 0 || count > 100000 || (argc == 4 && !refill) || argc > 4) {
        std::fprintf(stderr, "usage: %s PORT COUNT [refill]\n", argv[0]);
        return 2;
    }
    // The program under test may run with a low limit, which this process inherits.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < rlim_t(count) + 64) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t(count) + 64 : std::min(limit.rlim_max, rlim_t(count) + 64);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }

    std::vector<pollfd> polled(1 + count);
    polled[0] = {STDIN_FILENO, POLLIN, 0};
    int opened = 0;
    for (int i = 1; i <= count; ++i) {
        polled[i] = {connectTo(port), POLLIN, 0};
        opened += polled[i].fd >= 0 ? 1 : 0;
    }
    std::printf("opened %d\n", opened);
    std::fflush(stdout);

    long closed = 0;
    for (;;) {
        if (::poll(polled.data(), polled.size(), 50) < 0 && errno != EINTR)
            return 1;
        if (polled[0].revents) {
            char byte = 0;
            if (::read(STDIN_FILENO, &byte, 1) <= 0)
                break;
        }
        const long before = closed;
        for (size_t i = 1; i < polled.size(); ++i) {
            if (polled[i].fd < 0 || !(polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[512];
            const ssize_t got = ::recv(polled[i].fd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR)))
                continue;
            ::close(polled[i].fd);
            ++closed;
            polled[i].fd = refill ? connectTo(port) : -1;
        }
        if (closed != before) {
            std::printf("closed %ld\n", closed);
            std::fflush(stdout);
        }
    }
    for (size_t i = 1; i < polled.size(); ++i) {
        if (polled[i].fd >= 0)
            ::close(polled[i].fd);
    }
    return 0;
}
