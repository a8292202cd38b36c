// Which OpenGL renderer strings name a software rasteriser, the case where
// the window draws with SDL's own software renderer instead.
#include <gtest/gtest.h>

#include "host/window/window_renderer.h"

namespace {

TEST(WindowRenderer, SoftwareRasterisersAreKnownByTheirRendererString) {
    const struct {
        const char* gl_renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer (swrast)", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},  // not an OpenGL renderer
    };
    for (const auto& c : cases)
        EXPECT_EQ(software_gl_renderer(c.gl_renderer), c.software) << (c.gl_renderer ? c.gl_renderer : "(none)");
}

}  // namespace
