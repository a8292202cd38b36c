#pragma once
#include <SDL.h>

// The renderer that draws the window. The accelerated one, presenting on
// the host's vertical blank, unless its OpenGL is a software rasteriser:
// then SDL's own software renderer, straight on the window's shared-memory
// picture, which does the same picture at a fraction of the CPU (no
// rasteriser threads to wake, no shader, an integer scale in plain loops).
// A renderer named in SDL_RENDER_DRIVER is taken as it is. Null when none
// can be made.
SDL_Renderer* create_window_renderer(SDL_Window* window);

// Whether an OpenGL renderer string names a software rasteriser (Mesa's
// llvmpipe, softpipe or swrast).
bool software_gl_renderer(const char* gl_renderer);

// Whether the renderer keeps its picture from one present to the next, so
// that only what changed needs drawing again (SDL's software renderer draws
// on the window's own surface; a GPU's back buffer is undefined after a
// present).
bool renderer_keeps_picture(SDL_Renderer* renderer);
