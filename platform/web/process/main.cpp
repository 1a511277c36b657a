// yarro-webengine-process: starts the browser engine's own program (QtWebEngineProcess) with its
// standard output and error pointed at the pipe the web module reads, so that what the engine's
// renderers write reaches the program's log, cut and only when asked for, instead of its terminal.
// The engine starts it in place of its own program (QTWEBENGINEPROCESS_PATH) with the same
// arguments; YARRO_WEBENGINE_PROCESS names the engine's program and YARRO_WEBENGINE_OUTPUT the
// pipe. It only changes where the output goes: when the pipe cannot be opened (the program is
// gone), the output stays where it was.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    (void)argc;
    const char* program = std::getenv("YARRO_WEBENGINE_PROCESS");
    if (!program || !*program) {
        std::fputs("yarro-webengine-process: YARRO_WEBENGINE_PROCESS is not set\n", stderr);
        return 127;
    }
    const char* output = std::getenv("YARRO_WEBENGINE_OUTPUT");
    if (output && *output) {
        // Without waiting: a pipe nobody reads any more cannot be opened this way.
        const int fd = open(output, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            const int flags = fcntl(fd, F_GETFL);
            if (flags >= 0)
                fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            if (fd > STDERR_FILENO)
                close(fd);
        }
    }
    argv[0] = const_cast<char*>(program);
    execv(program, argv);
    std::perror("yarro-webengine-process: cannot start the engine's program");
    return 127;
}
