#pragma once
#include <SDL.h>

#include <string>
#include <vector>

// The renderer that draws the window. The accelerated one, presenting on
// the host's vertical blank, unless its OpenGL is a software rasteriser:
// then SDL's own software renderer, straight on the window's shared-memory
// picture, which does the same picture at a fraction of the CPU (no
// rasteriser threads to wake, no shader, an integer scale in plain loops).
// Where the host has no graphics device at all, OpenGL could only be a
// software rasteriser, and the software renderer is taken without loading
// OpenGL to ask. A renderer named in SDL_RENDER_DRIVER is taken as it is.
// Null when none can be made.
SDL_Renderer* create_window_renderer(SDL_Window* window);

// Whether a device list names a graphics device that OpenGL could draw on:
// a DRM node (/dev/dri/card*, /dev/dri/renderD*, given as the names in
// /dev/dri) or NVIDIA's own driver's (nvidia0..., given as the names in /dev).
bool graphics_device_among(const std::vector<std::string>& dri_names, const std::vector<std::string>& dev_names);

// Whether an OpenGL renderer string names a software rasteriser (Mesa's
// llvmpipe, softpipe or swrast).
bool software_gl_renderer(const char* gl_renderer);

// Whether the renderer keeps its picture from one present to the next, so
// that only what changed needs drawing again (SDL's software renderer draws
// on the window's own surface; a GPU's back buffer is undefined after a
// present).
bool renderer_keeps_picture(SDL_Renderer* renderer);
