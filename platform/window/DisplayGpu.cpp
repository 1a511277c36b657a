#include "window/DisplayGpu.h"

#include "base/Log.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtGui/private/qopenglcontext_p.h>

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>

namespace {

// How long the child that asks the X server's OpenGL may take; a child still busy then counts as
// no GPU (pages are then drawn in software, which works everywhere).
constexpr int childProbeMs = 10000;

// The few GLX 1.3 names the child uses (GL/glx.h would bring Xlib's macros into the unity batch).
constexpr int glxDrawableType = 0x8010;
constexpr int glxPbufferBit = 0x4;
constexpr int glxRenderType = 0x8011;
constexpr int glxRgbaBit = 0x1;
constexpr int glxRgbaType = 0x8014;
constexpr int glxPbufferHeight = 0x8040;
constexpr int glxPbufferWidth = 0x8041;

// The renderer of the default display's OpenGL, through GLX on an X connection of the caller's
// own (a context current on a pixel buffer, as the toolkit's own off-screen surfaces are), or
// nothing when no context can be made current there. The libraries are opened here, so that only
// the process that asks maps them. Runs in the forked child: it touches nothing the parent holds
// (neither its X connection nor the toolkit).
std::optional<QByteArray> glxRenderer()
{
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!x11 || !gl)
        return std::nullopt;
    using Display = void;
    using Config = void*;
    using Context = void*;
    using Drawable = unsigned long;
    const auto openDisplay = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    const auto defaultScreen = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XDefaultScreen"));
    const auto chooseConfig =
        reinterpret_cast<Config* (*)(Display*, int, const int*, int*)>(dlsym(gl, "glXChooseFBConfig"));
    const auto createPbuffer =
        reinterpret_cast<Drawable (*)(Display*, Config, const int*)>(dlsym(gl, "glXCreatePbuffer"));
    const auto createContext =
        reinterpret_cast<Context (*)(Display*, Config, int, Context, int)>(dlsym(gl, "glXCreateNewContext"));
    const auto makeCurrent =
        reinterpret_cast<int (*)(Display*, Drawable, Drawable, Context)>(dlsym(gl, "glXMakeContextCurrent"));
    const auto getString = reinterpret_cast<const unsigned char* (*)(unsigned)>(dlsym(gl, "glGetString"));
    const auto setErrorHandler =
        reinterpret_cast<void* (*)(int (*)(Display*, void*))>(dlsym(x11, "XSetErrorHandler"));
    const auto setIOErrorHandler = reinterpret_cast<void* (*)(int (*)(Display*))>(dlsym(x11, "XSetIOErrorHandler"));
    if (!openDisplay || !defaultScreen || !chooseConfig || !createPbuffer || !createContext || !makeCurrent
        || !getString || !setErrorHandler || !setIOErrorHandler)
        return std::nullopt;
    // Xlib's own handlers end the process with exit(), which would run the parent's exit handlers
    // here: a refused request fails its call instead, a lost connection ends the child at once.
    setErrorHandler([](Display*, void*) { return 0; });
    setIOErrorHandler([](Display*) -> int { _exit(1); });
    Display* display = openDisplay(nullptr);
    if (!display)
        return std::nullopt;
    const int wanted[] = {glxDrawableType, glxPbufferBit, glxRenderType, glxRgbaBit, 0};
    int count = 0;
    Config* configs = chooseConfig(display, defaultScreen(display), wanted, &count);
    if (!configs || count <= 0)
        return std::nullopt;
    const int size[] = {glxPbufferWidth, 1, glxPbufferHeight, 1, 0};
    const Drawable pbuffer = createPbuffer(display, configs[0], size);
    const Context context = createContext(display, configs[0], glxRgbaType, nullptr, 1);
    if (!pbuffer || !context || !makeCurrent(display, pbuffer, pbuffer, context))
        return std::nullopt;
    const auto* name = reinterpret_cast<const char*>(getString(GL_RENDERER));
    return QByteArray(name ? name : "");
}

// glxRenderer() in a child process of this one, whose end takes the driver it loaded with it.
// Nothing when the child cannot be started, finds no OpenGL or takes too long.
std::optional<QString> rendererInChild()
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        const std::optional<QByteArray> renderer = glxRenderer();
        if (renderer) {
            const QByteArray line = renderer->left(255) + '\n';
            [[maybe_unused]] const ssize_t written = write(pipeEnds[1], line.constData(), size_t(line.size()));
        }
        // Nothing of the parent's is ended here: no exit handlers, no buffers flushed twice.
        _exit(renderer ? 0 : 1);
    }
    close(pipeEnds[1]);
    QByteArray answer;
    const QDeadlineTimer deadline(childProbeMs);
    bool ended = false;
    while (!ended && !deadline.hasExpired()) {
        pollfd watched{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&watched, 1, int(std::max<qint64>(deadline.remainingTime(), 1)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[256];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            ended = true;
        else
            answer.append(buffer, got);
    }
    close(pipeEnds[0]);
    if (!ended)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !answer.endsWith('\n')) {
        yLog() << "OpenGL: the display's renderer could not be asked for"
               << (ended ? "" : "within the time allowed");
        return std::nullopt;
    }
    answer.chop(1);
    return QString::fromLatin1(answer);
}

// The renderer of an OpenGL context made in this process (which maps the display's driver).
std::optional<QString> rendererHere()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return std::nullopt;
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = QString::fromLatin1(name ? name : "");
    context.doneCurrent();
    return renderer;
}

bool probe()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    std::optional<QString> renderer;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Without the toolkit's OpenGL on X (QT_XCB_GL_INTEGRATION=none) there is no context to share.
        if (qgetenv("QT_XCB_GL_INTEGRATION") == "none")
            return false;
        renderer = rendererInChild();
    } else {
        renderer = rendererHere();
    }
    if (!renderer)
        return false;
    yLog() << "OpenGL renderer:" << *renderer;
    return !renderer->isEmpty() && !DisplayGpu::isSoftwareRenderer(*renderer);
}

void deleteShareContext()
{
    QOpenGLContext* context = qt_gl_global_share_context();
    qt_gl_set_global_share_context(nullptr);
    delete context;
}

} // namespace

bool DisplayGpu::isUsable()
{
    static std::optional<bool> usable;
    if (!usable)
        usable = probe();
    return *usable;
}

bool DisplayGpu::isSoftwareRenderer(const QString& renderer)
{
    // Mesa's software drivers, its off-screen one, Google's SwiftShader and Windows' stand-in.
    static const char* const software[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                           "swiftshader", "mesa offscreen", "gdi generic",
                                           "basic render driver"};
    for (const char* name : software)
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

bool DisplayGpu::shareContexts()
{
    if (QOpenGLContext* shared = qt_gl_global_share_context())
        return shared->isValid();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // What the application makes at its start when asked to share contexts before it is made.
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        delete context;
        yLog() << "OpenGL: no context can be made on this display";
        return false;
    }
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Clean-up routines run newest first: whatever is made on this context later ends before it.
    qAddPostRoutine(deleteShareContext);
    return true;
}

void DisplayGpu::drawWithoutOpenGL()
{
    if (qt_gl_global_share_context() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // The toolkit's OpenGL on X is set up the first time something asks about it (even whether it
    // can be used from several threads, which makes a context): from now on it finds none.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // Never created: it has the format it was given and nothing else.
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(deleteShareContext);
}
