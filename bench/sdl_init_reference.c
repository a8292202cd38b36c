/* Start-up reference: a program that links SDL2 and does nothing but
   SDL_Init(0) and SDL_Quit. */
#include <SDL.h>

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    if (SDL_Init(0) != 0) return 1;
    SDL_Quit();
    return 0;
}
