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

// Without a DRM node or an NVIDIA device, OpenGL could only rasterise in
// software: the software renderer is taken without loading OpenGL.
TEST(WindowRenderer, AGraphicsDeviceIsADrmNodeOrAnNvidiaDevice) {
    const struct {
        std::vector<std::string> dri, dev;
        bool device;
    } cases[] = {
        {{}, {"null", "zero", "tty0"}, false}, {{"by-path"}, {"null"}, false},
        {{"card0", "by-path"}, {}, true},      {{"renderD128"}, {}, true},
        {{}, {"nvidia0", "nvidiactl"}, true},  {{}, {"nvidiactl", "nvidia-modeset"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(graphics_device_among(c.dri, c.dev), c.device)
            << (c.dri.empty() ? "" : c.dri[0]) << " / " << (c.dev.empty() ? "" : c.dev[0]);
}

}  // namespace
