#include "host/window/window_monitor.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/host_stop.h"
#include "host/display/compose.h"
#include "host/display/screen_fit.h"
#include "host/monitor/png_writer.h"
#include "host/window/window_audio.h"
#include "host/window/window_event_check.h"
#include "host/window/window_input.h"
#include "host/window/window_present.h"
#include "host/window/window_renderer.h"
#include "machine/retrace_clock.h"

namespace {

// Shown at 4:3, the picture keeps its width and is three quarters of it high.
constexpr int kHeightAt4To3 = kComposeWidth * 3 / 4;
constexpr const char* kTitle = "ZOLTRAX";
constexpr const char* kPausedNote = " - paused";
constexpr const char* kMutedNote = " (muted)";
// The faded end of the sound, and the device's buffer, at closing.
constexpr Uint32 kSoundTailMs = 20;

class WindowMonitor : public pc98::MachineHost {
public:
    WindowMonitor(pc98::Machine& machine, Harness& harness, const HostOptions& options, SDL_Window* window,
                  SDL_Renderer* renderer, SDL_Texture* texture)
        : harness_(harness),
          pause_on_focus_loss_(options.pause_on_focus_loss),
          scale_mode_(options.scale_mode),
          picture_height_(options.aspect_4_3 ? kHeightAt4To3 : kComposeHeight),
          window_(window),
          event_check_(window),
          presenter_(std::make_unique<WindowPresenter>(renderer, texture)),
          audio_(options) {
        input_.emplace(load_window_key_map(options));
        // Without a device the board's samples would go nowhere.
        harness_.set_played(machine, audio_.plays());
        show_title(false);
        if (options.fullscreen)
            toggle_fullscreen();
        else
            choose_fit();
    }

    ~WindowMonitor() override {
        // The sound fades out, and is heard to its end, before SDL closes.
        audio_.stop();
        SDL_Delay(kSoundTailMs);
        input_.reset();  // the controllers close before SDL does
        presenter_.reset();
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    void retrace_start(pc98::Machine& machine, uint64_t tick) override {
        input_->retrace(machine);
        // The events were taken at the wake-up just before this edge; only a
        // retrace reached without waiting (the machine catching up) takes them here.
        if (!events_taken_) pump_events(machine);
        events_taken_ = false;
        harness_.on_retrace(machine, tick);
        audio_.play(harness_.sound());
        presenter_->show(machine, dirty_);
        dirty_ = false;
    }

    void wait_until(pc98::Machine& machine, std::chrono::steady_clock::time_point when) override {
        // One wake-up a frame, at the retrace start, where the picture, the
        // sound and the events are taken. A retrace end is not waited for: no
        // host work falls on it, and the machine's time of it is the same.
        if (machine.clock().in_retrace() && !machine.clock().paused()) return;
        event_check_.sleep_until(when);
        // The events up to the edge, before it is taken: a pause that came
        // meanwhile holds the machine before the edge.
        pump_events(machine);
        events_taken_ = true;
        // Paused, no retrace comes to show the frame again after an expose.
        if (dirty_ && machine.clock().paused()) {
            presenter_->show(machine, true);
            dirty_ = false;
        }
    }

private:
    void pump_events(pc98::Machine& machine) {
        if (!event_check_.pump_due(input_->controller_open())) return;
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(machine, event);
    }

    // Fitting the window with the sharp scaler: asked for, or by default in
    // fullscreen where the largest whole scale would leave more than a
    // quarter of the screen black.
    void choose_fit() {
        bool fit = scale_mode_ == HostOptions::ScaleMode::Fit;
        SDL_Rect screen;
        if (scale_mode_ == HostOptions::ScaleMode::Default && fullscreen_ &&
            SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) == 0)
            fit = whole_scale_leaves_too_much_black(screen.w, screen.h, kComposeWidth, picture_height_);
        presenter_->set_fit(fit);
    }

    // Fullscreen fills the screen, the picture at the largest whole scale
    // that fits, letterboxed, or fitted (choose_fit). A window with a frame is under a window
    // manager, which carries out the fullscreen request and gives the window
    // back its size and place on leaving. Without one no one does: the
    // window is laid over the whole screen by hand, and on leaving gets back
    // its size and place the same way. (Moving a framed window by hand right
    // after leaving would misplace it by the frame, which the window manager
    // has not yet put back.)
    void toggle_fullscreen() {
        if (!fullscreen_) {
            int top = 0, left = 0, bottom = 0, right = 0;
            SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
            laid_by_hand_ = top == 0 && left == 0 && bottom == 0 && right == 0;
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_Rect screen;
            if (laid_by_hand_ && SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) == 0) {
                SDL_SetWindowPosition(window_, screen.x, screen.y);
                SDL_SetWindowSize(window_, screen.w, screen.h);
            }
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_SetWindowFullscreen(window_, 0);
            if (laid_by_hand_) {
                SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
                SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
            }
        }
        fullscreen_ = !fullscreen_;
        choose_fit();
        dirty_ = true;
    }

    // The title says whether the machine is paused and the sound muted.
    void show_title(bool paused) {
        std::string title = kTitle;
        if (paused) title += kPausedNote;
        if (audio_.muted()) title += kMutedNote;
        SDL_SetWindowTitle(window_, title.c_str());
    }

    // The whole machine stops while the window is in the background (once
    // it has had the focus: a window never focused, as under a bare X
    // server, runs) or minimised.
    void update_pause(pc98::Machine& machine) {
        const bool pause = pause_on_focus_loss_ && (minimised_ || (had_focus_ && !focused_));
        if (pause == machine.clock().paused()) return;
        if (pause) {
            machine.clock().pause();
            audio_.stop();
            // The picture of the moment: what the next retrace would have
            // shown, and what every redraw shows while the machine stands.
            presenter_->show(machine, true);
            dirty_ = false;
        } else {
            machine.clock().resume();
        }
        show_title(pause);
    }

    void window_event(pc98::Machine& machine, const SDL_WindowEvent& w) {
        switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = had_focus_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            input_->release_all(machine);
            break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
        default: break;
        }
        update_pause(machine);
        dirty_ = true;
    }

    void screenshot() {
        namespace fs = std::filesystem;
        std::string name;
        for (int n = 1; n < 10000; ++n) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "zoltrax-%04d.png", n);
            if (!fs::exists(buf)) {
                name = buf;
                break;
            }
        }
        std::string error;
        if (name.empty() || !write_png(name, presenter_->frame(), kComposeWidth, kComposeHeight, error))
            std::fprintf(stderr, "zoltrax: screenshot failed: %s\n", name.empty() ? "no free name" : error.c_str());
        else
            std::fprintf(stderr, "zoltrax: screenshot saved as %s\n", name.c_str());
    }

    void key(pc98::Machine& machine, const SDL_KeyboardEvent& k, bool down) {
        const SDL_Scancode sc = k.keysym.scancode;
        if (down && !k.repeat) {
            if (sc == SDL_SCANCODE_F12) return screenshot();
            if (sc == WindowAudio::kMuteKey) {
                audio_.toggle_mute();
                return show_title(machine.clock().paused());
            }
            if (sc == SDL_SCANCODE_F11 || (sc == SDL_SCANCODE_RETURN && (k.keysym.mod & KMOD_ALT)))
                return toggle_fullscreen();
        }
        input_->key(machine, k, down);
    }

    void handle(pc98::Machine& machine, const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT: throw HostStop{kExitSwitchedOff};  // the machine is switched off
        case SDL_KEYDOWN:
        case SDL_KEYUP: key(machine, event.key, event.type == SDL_KEYDOWN); break;
        case SDL_WINDOWEVENT: window_event(machine, event.window); break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: input_->pad_event(machine, event); break;
        default: break;
        }
    }

    Harness& harness_;
    const bool pause_on_focus_loss_;
    const HostOptions::ScaleMode scale_mode_;
    const int picture_height_;  // the picture's height as shown, at its width of kComposeWidth
    SDL_Window* window_;
    WindowEventCheck event_check_;
    std::unique_ptr<WindowPresenter> presenter_;
    std::optional<WindowInput> input_;
    bool dirty_ = true;
    bool events_taken_ = false;  // by wait_until() since the last retrace start
    bool fullscreen_ = false;
    SDL_Rect windowed_{};
    bool laid_by_hand_ = true;  // fullscreen without a window manager's help
    bool focused_ = false, had_focus_ = false, minimised_ = false;
    WindowAudio audio_;
};

}  // namespace

std::unique_ptr<pc98::MachineHost> make_window_monitor(pc98::Machine& machine, Harness& harness,
                                                       const HostOptions& options, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display available (") + SDL_GetError() + "); use --headless to run without a window";
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; only a
    // user who names one in SDL_VIDEODRIVER gets it.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && driver == asked)) {
        error = "no display available (set DISPLAY or WAYLAND_DISPLAY); use --headless to run without a window";
        SDL_Quit();
        return nullptr;
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // no controllers is fine
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const int logical_height = options.aspect_4_3 ? kHeightAt4To3 : kComposeHeight;
    SDL_Rect usable{0, 0, kComposeWidth, logical_height};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const ScaleChoice scale = choose_scale(options.scale, usable.w, usable.h, kComposeWidth, logical_height);
    if (!scale.note.empty()) std::fprintf(stderr, "zoltrax: %s\n", scale.note.c_str());
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kComposeWidth * scale.scale, logical_height * scale.scale, flags);
    if (!window) {
        error = std::string("cannot open a window (") + SDL_GetError() + "); use --headless to run without a window";
        SDL_Quit();
        return nullptr;
    }
    // Presenting on the host's vertical blank keeps tearing away; the
    // machine's own clock keeps the game at 56.42 Hz whatever the host rate.
    SDL_Renderer* renderer = create_window_renderer(window);
    if (!renderer) {
        error = std::string("cannot draw into the window (") + SDL_GetError() + ")";
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    SDL_RenderSetLogicalSize(renderer, kComposeWidth, logical_height);
    SDL_RenderSetIntegerScale(renderer, options.aspect_4_3 ? SDL_FALSE : SDL_TRUE);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kComposeWidth, kComposeHeight);
    if (!texture) {
        error = std::string("cannot make the screen texture (") + SDL_GetError() + ")";
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    return std::make_unique<WindowMonitor>(machine, harness, options, window, renderer, texture);
}
