// The window's renderer choice, under a virtual X server: a GL renderer
// string names a software rasteriser or not (a table); where OpenGL is one
// (Mesa's llvmpipe under Xvfb) the window draws with SDL's software
// renderer, which keeps its picture between presents; a renderer named in
// SDL_RENDER_DRIVER is taken as it is. Exit 0 when all hold.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/window/window_renderer.h"

namespace {

int failures = 0;

void expect(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "window_renderer_check: %s\n", what.c_str());
        ++failures;
    }
}

struct RendererString {
    const char* gl_renderer;
    bool software;
};

const RendererString kRendererStrings[] = {
    {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
    {"softpipe", true},
    {"Software Rasterizer (swrast)", true},
    {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
    {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
    {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
    {"", false},
};

std::string renderer_name(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "";
}

// Opens a window and the renderer the game's window would draw with; gives
// its name and whether it keeps its picture.
std::string chosen_renderer(bool& keeps) {
    SDL_Window* window = SDL_CreateWindow("renderer check", 0, 0, 1280, 800, 0);
    if (!window) return "no window";
    SDL_Renderer* renderer = create_window_renderer(window);
    std::string name = renderer ? renderer_name(renderer) : "none";
    keeps = renderer && renderer_keeps_picture(renderer);
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return name;
}

}  // namespace

int main() {
    for (const RendererString& s : kRendererStrings)
        expect(software_gl_renderer(s.gl_renderer) == s.software,
               std::string("\"") + s.gl_renderer + "\" is " + (s.software ? "" : "not ") + "a software rasteriser");
    expect(!software_gl_renderer(nullptr), "no renderer string is not a software rasteriser");

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window_renderer_check: %s\n", SDL_GetError());
        return 1;
    }
    bool keeps = false;
    const std::string chosen = chosen_renderer(keeps);
    expect(chosen == "software", "under Xvfb's llvmpipe the window draws with " + chosen + ", not software");
    expect(keeps, "SDL's software renderer keeps its picture");

    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    const std::string named = chosen_renderer(keeps);
    expect(named == "opengl", "with SDL_RENDER_DRIVER=opengl the window draws with " + named);
    expect(!keeps, "OpenGL's back buffer is not kept between presents");
    SDL_Quit();
    if (failures == 0) std::printf("window renderer check passed\n");
    return failures == 0 ? 0 : 1;
}
