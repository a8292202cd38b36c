/* Window CPU reference for a moving screen: an SDL program that fills and
   presents a 640 x 400 streaming texture at every retrace (56.42 Hz), shown
   at scale 2 as the game's window is, until closed or SIGINT.
     sdl_present_reference             the accelerated renderer, on vsync
     sdl_present_reference --software  SDL's software renderer on the
                                       window's own (shared-memory) picture
   It prints the renderer it draws with, and for OpenGL the GL renderer. */
#include <SDL.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { kWidth = 640, kHeight = 400, kScale = 2 };
static const uint64_t kFrameNs = 17724211; /* 1 / 56.42 s */
static const unsigned kGlRenderer = 0x1F01;

typedef const unsigned char* (*GlGetString)(unsigned);

static void say_renderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return;
    const char* gl = NULL;
    if (strncmp(info.name, "opengl", 6) == 0) {
        GlGetString get_string = (GlGetString)SDL_GL_GetProcAddress("glGetString");
        if (get_string) gl = (const char*)get_string(kGlRenderer);
    }
    printf("renderer: %s%s%s%s\n", info.name, gl ? " (" : "", gl ? gl : "", gl ? ")" : "");
    fflush(stdout);
}

int main(int argc, char* argv[]) {
    const int software = argc > 1 && strcmp(argv[1], "--software") == 0;
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Window* window = SDL_CreateWindow("ZOLTRAX reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kWidth * kScale, kHeight * kScale, SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    SDL_Renderer* renderer =
        software ? NULL : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return 1;
    say_renderer(renderer);
    SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (!texture) return 1;
    const uint64_t start = SDL_GetPerformanceCounter(), hz = SDL_GetPerformanceFrequency();
    for (uint32_t frame = 0;; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) goto done;
        void* pixels;
        int pitch;
        if (SDL_LockTexture(texture, NULL, &pixels, &pitch) == 0) {
            for (int y = 0; y < kHeight; ++y) {
                uint32_t* row = (uint32_t*)((uint8_t*)pixels + y * pitch);
                for (int x = 0; x < kWidth; ++x) row[x] = (uint32_t)(x + y + frame) * 0x010203u;
            }
            SDL_UnlockTexture(texture);
        }
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, NULL, NULL);
        SDL_RenderPresent(renderer);
        /* Sleep to the next retrace. */
        const uint64_t due_ns = (uint64_t)(frame + 1) * kFrameNs;
        const uint64_t now_ns = (uint64_t)((double)(SDL_GetPerformanceCounter() - start) * 1e9 / (double)hz);
        if (due_ns > now_ns) SDL_Delay((uint32_t)((due_ns - now_ns + 999999) / 1000000));
    }
done:
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
