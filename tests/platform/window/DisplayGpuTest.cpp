/*
 * Checks that DisplayGpu::isSoftwareRenderer tells the renderer names of rasterizers that draw on
 * the processor apart from those of graphics hardware, running one table of renderer strings
 * through it.
 */
#include "window/DisplayGpu.h"

#include <gtest/gtest.h>

TEST(DisplayGpuTest, RenderersThatDrawOnTheProcessorAreNoGpu)
{
    struct Case
    {
        const char* renderer;
        bool software;
    };
    // Hardware names can share words with software ones, such as a compiler version appearing in
    // both kinds, so the check cannot rest on any single such word.
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                          Case{"softpipe", true},
                          Case{"Software Rasterizer", true},
                          Case{"Mesa X11 swrast", true},
                          Case{"Google SwiftShader", true},
                          Case{"Mesa OffScreen", true},
                          Case{"GDI Generic", true},
                          Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                          Case{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
                          Case{"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
                          Case{"Mali-G52", false}}) {
        // Each failure is tagged with its renderer name, so the failing row can be found in the
        // table.
        SCOPED_TRACE(c.renderer);
        EXPECT_EQ(DisplayGpu::isSoftwareRenderer(QString::fromLatin1(c.renderer)), c.software);
    }
}
