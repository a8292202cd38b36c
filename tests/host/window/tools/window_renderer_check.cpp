// The window's renderer choice, under a virtual X server: where OpenGL is a
// software rasteriser (Mesa's llvmpipe under Xvfb) the window draws with
// SDL's software renderer, which keeps its picture between presents; a
// renderer named in SDL_RENDER_DRIVER is taken as it is. Exit 0 when all
// hold. (Which renderer strings name a software rasteriser:
// window_renderer_test.cpp.)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/window/window_renderer.h"
#include "window_check.h"

namespace {

WindowCheck check("window_renderer_check");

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
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window_renderer_check: %s\n", SDL_GetError());
        return 1;
    }
    bool keeps = false;
    const std::string chosen = chosen_renderer(keeps);
    check.expect(chosen == "software", "under Xvfb's llvmpipe the window draws with " + chosen + ", not software");
    check.expect(keeps, "SDL's software renderer keeps its picture");

    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    const std::string named = chosen_renderer(keeps);
    check.expect(named == "opengl", "with SDL_RENDER_DRIVER=opengl the window draws with " + named);
    check.expect(!keeps, "OpenGL's back buffer is not kept between presents");
    SDL_Quit();
    return check.finish("the window draws with the renderer expected");
}
