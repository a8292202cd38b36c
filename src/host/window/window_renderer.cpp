#include "host/window/window_renderer.h"

#include <cstring>

namespace {

constexpr const char* kSoftwareRenderer = "software";
constexpr unsigned kGlRenderer = 0x1F01;  // glGetString's name for the renderer string

// Mesa's software rasterisers, as they name themselves in the renderer string.
constexpr const char* kSoftwareRasterisers[] = {"llvmpipe", "softpipe", "swrast"};

using GlGetString = const unsigned char* (*)(unsigned);

// The renderer string of the OpenGL context the renderer made current, or
// null for a renderer that is not OpenGL.
const char* gl_renderer_of(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return nullptr;
    const auto get_string = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
    return get_string ? reinterpret_cast<const char*>(get_string(kGlRenderer)) : nullptr;
}

SDL_Renderer* create_accelerated(SDL_Window* window) {
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
}

}  // namespace

bool software_gl_renderer(const char* gl_renderer) {
    if (!gl_renderer) return false;
    for (const char* name : kSoftwareRasterisers)
        if (std::strstr(gl_renderer, name)) return true;
    return false;
}

SDL_Renderer* create_window_renderer(SDL_Window* window) {
    SDL_Renderer* renderer = create_accelerated(window);
    if (renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && software_gl_renderer(gl_renderer_of(renderer))) {
        SDL_DestroyRenderer(renderer);
        // The window's picture in shared memory, put straight to the X
        // server, rather than handed through OpenGL once more.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) renderer = create_accelerated(window);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

bool renderer_keeps_picture(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && std::strcmp(info.name, kSoftwareRenderer) == 0;
}
