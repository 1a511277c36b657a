#pragma once

#include <QString>

// Whether the display the program draws on has a graphics processor worth drawing with: an
// OpenGL context can be made there and its renderer is not one that draws on the processor
// (llvmpipe, softpipe, swrast and the like, as a virtual X server or a machine without a GPU
// driver has). Asked once; the answer holds for the life of the process.
class DisplayGpu
{
public:
    // Needs the application; the first call makes and drops one OpenGL context.
    static bool isUsable();
    // The renderer's name, as OpenGL reports it, is one that draws on the processor.
    static bool isSoftwareRenderer(const QString& renderer);
};
