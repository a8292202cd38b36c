#include "host/window/window_renderer.h"

#include <cctype>
#include <cstring>
#include <filesystem>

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

// The window's picture in shared memory, put straight to the X server,
// rather than handed through OpenGL once more.
SDL_Renderer* create_software(SDL_Window* window) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer ? renderer : create_accelerated(window);
}

bool starts_with(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

// The names in folder `dir`; none when it is not there.
std::vector<std::string> names_in(const char* dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

}  // namespace

bool graphics_device_among(const std::vector<std::string>& dri_names, const std::vector<std::string>& dev_names) {
    for (const std::string& name : dri_names)
        if (starts_with(name, "card") || starts_with(name, "renderD")) return true;
    for (const std::string& name : dev_names)
        if (starts_with(name, "nvidia") && name.size() > 6 && std::isdigit(static_cast<unsigned char>(name[6])))
            return true;
    return false;
}

bool software_gl_renderer(const char* gl_renderer) {
    if (!gl_renderer) return false;
    for (const char* name : kSoftwareRasterisers)
        if (std::strstr(gl_renderer, name)) return true;
    return false;
}

SDL_Renderer* create_window_renderer(SDL_Window* window) {
    const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    if (!named && !graphics_device_among(names_in("/dev/dri"), names_in("/dev"))) return create_software(window);
    SDL_Renderer* renderer = create_accelerated(window);
    if (renderer && !named && software_gl_renderer(gl_renderer_of(renderer))) {
        SDL_DestroyRenderer(renderer);
        renderer = create_software(window);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

bool renderer_keeps_picture(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && std::strcmp(info.name, kSoftwareRenderer) == 0;
}
