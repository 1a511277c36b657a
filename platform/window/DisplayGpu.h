#pragma once

#include <QString>

// Whether the display the program draws on has a graphics processor worth drawing with: an
// OpenGL context can be made there and its renderer is not one that draws on the processor
// (llvmpipe, softpipe, swrast and the like, as a virtual X server or a machine without a GPU
// driver has). Asked once; the answer holds for the life of the process.
//
// On an X display nothing here maps an OpenGL driver into the process until shareContexts() is
// called: a driver that draws in software carries a code compiler of some 50 MB, which a program
// that never draws with OpenGL should not hold.
class DisplayGpu
{
public:
    // Needs the application. On an X display the renderer is asked for in a short-lived child
    // process, on a connection of its own, so that this process maps no driver; elsewhere this
    // process makes and drops one OpenGL context.
    static bool isUsable();
    // The renderer's name, as OpenGL reports it, is one that draws on the processor.
    static bool isSoftwareRenderer(const QString& renderer);
    // Makes the OpenGL context every context made later shares (the application's global share
    // context), as an engine that draws with OpenGL beside the window's own needs, unless there is
    // one already; ended with the application. Needs the application; maps the display's driver.
    // False when no context can be made (no OpenGL on the display).
    static bool shareContexts();
    // For a process that is to draw nothing with OpenGL from now on, unless contexts are shared
    // already: on X the toolkit is told to use no OpenGL (unless QT_XCB_GL_INTEGRATION chooses
    // otherwise), and a shared context that is never made is set, for an engine that reads its
    // format even where it draws without OpenGL (Qt WebEngine does, and crashes without one).
    // Maps nothing of OpenGL.
    static void drawWithoutOpenGL();
};
