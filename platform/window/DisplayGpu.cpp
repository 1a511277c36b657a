#include "window/DisplayGpu.h"

#include "base/Log.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <optional>

namespace {

bool probe()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return false;
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = QString::fromLatin1(name ? name : "");
    context.doneCurrent();
    yLog() << "OpenGL renderer:" << renderer;
    return !renderer.isEmpty() && !DisplayGpu::isSoftwareRenderer(renderer);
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
