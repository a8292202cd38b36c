/*
 * Runs the machine's display, keyboard and sticks through one SDL window. At each retrace the
 * monitor applies due key releases, handles waiting events, lets the harness and audio take their
 * turn, composes the screen and presents it if it differs from the last one shown. Between
 * retraces, wait_until sleeps on the event queue, so input goes on reaching the machine. Both
 * paths meet in handle, which may throw HostStop to end the run. make_window_monitor builds the
 * SDL objects and hands them over to the monitor, whose destructor frees them.
 */
#include "host/window_monitor.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/compose.h"
#include "host/host_stop.h"
#include "host/key_codes.h"
#include "host/png_writer.h"
#include "host/window_audio.h"
#include "machine/fm_board.h"
#include "machine/joystick_board.h"
#include "machine/keyboard.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
// Marks a host key with no counterpart. Zero could not serve, since it is the scan code of ESC.
constexpr uint8_t kNoKey = 0xFF;

// Host keys to PC-98 scan codes.
std::array<uint8_t, SDL_NUM_SCANCODES> make_key_map() {
    std::array<uint8_t, SDL_NUM_SCANCODES> m;
    m.fill(kNoKey);
    m[SDL_SCANCODE_ESCAPE] = 0x00;
    const SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
                                   SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0};
    for (int i = 0; i < 10; ++i) m[digits[i]] = uint8_t(0x01 + i);
    m[SDL_SCANCODE_MINUS] = 0x0B;
    m[SDL_SCANCODE_EQUALS] = 0x0C;
    m[SDL_SCANCODE_BACKSLASH] = 0x0D;
    m[SDL_SCANCODE_BACKSPACE] = 0x0E;
    m[SDL_SCANCODE_TAB] = 0x0F;
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const uint8_t starts[] = {0x10, 0x1D, 0x29};
    // Letters are looked up by the character they type, so they follow the host's keyboard layout,
    // while the keys set by SDL_SCANCODE names stay at their physical place. Codes run along each
    // row: S is the second letter of the row starting at 0x1D, so it gets 0x1E.
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
            m[SDL_GetScancodeFromKey(SDL_Keycode(rows[r][i] - 'A' + 'a'))] = uint8_t(starts[r] + i);
    m[SDL_SCANCODE_LEFTBRACKET] = 0x1A;
    m[SDL_SCANCODE_RIGHTBRACKET] = 0x1B;
    m[SDL_SCANCODE_RETURN] = 0x1C;
    m[SDL_SCANCODE_KP_ENTER] = 0x1C;
    m[SDL_SCANCODE_SEMICOLON] = 0x26;
    m[SDL_SCANCODE_APOSTROPHE] = 0x27;
    m[SDL_SCANCODE_COMMA] = 0x30;
    m[SDL_SCANCODE_PERIOD] = 0x31;
    m[SDL_SCANCODE_SLASH] = 0x32;
    m[SDL_SCANCODE_SPACE] = 0x34;
    m[SDL_SCANCODE_PAGEDOWN] = 0x36;
    m[SDL_SCANCODE_PAGEUP] = 0x37;
    m[SDL_SCANCODE_INSERT] = 0x38;
    m[SDL_SCANCODE_DELETE] = 0x39;
    m[SDL_SCANCODE_UP] = 0x3A;
    m[SDL_SCANCODE_LEFT] = 0x3B;
    m[SDL_SCANCODE_RIGHT] = 0x3C;
    m[SDL_SCANCODE_DOWN] = 0x3D;
    m[SDL_SCANCODE_HOME] = 0x3E;
    m[SDL_SCANCODE_KP_MINUS] = 0x40;
    m[SDL_SCANCODE_KP_DIVIDE] = 0x41;
    m[SDL_SCANCODE_KP_7] = 0x42;
    m[SDL_SCANCODE_KP_8] = 0x43;
    m[SDL_SCANCODE_KP_9] = 0x44;
    m[SDL_SCANCODE_KP_MULTIPLY] = 0x45;
    m[SDL_SCANCODE_KP_4] = 0x46;
    m[SDL_SCANCODE_KP_5] = 0x47;
    m[SDL_SCANCODE_KP_6] = 0x48;
    m[SDL_SCANCODE_KP_PLUS] = 0x49;
    m[SDL_SCANCODE_KP_1] = 0x4A;
    m[SDL_SCANCODE_KP_2] = 0x4B;
    m[SDL_SCANCODE_KP_3] = 0x4C;
    m[SDL_SCANCODE_KP_0] = 0x4E;
    m[SDL_SCANCODE_KP_PERIOD] = 0x50;
    const SDL_Scancode fkeys[] = {SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F4, SDL_SCANCODE_F5,
                                  SDL_SCANCODE_F6, SDL_SCANCODE_F7, SDL_SCANCODE_F8, SDL_SCANCODE_F9, SDL_SCANCODE_F10};
    for (int i = 0; i < 10; ++i) m[fkeys[i]] = uint8_t(0x62 + i);
    // Host keys may share a code. The machine sees one key, so letting go of either Shift lifts it
    // even if the other is still down.
    m[SDL_SCANCODE_LSHIFT] = 0x70;
    m[SDL_SCANCODE_RSHIFT] = 0x70;
    m[SDL_SCANCODE_CAPSLOCK] = 0x71;
    m[SDL_SCANCODE_LALT] = 0x73;  // GRPH
    m[SDL_SCANCODE_LCTRL] = 0x74;
    m[SDL_SCANCODE_RCTRL] = 0x74;
    return m;
}

// Joystick lines as the PC-98 sticks carry them.
constexpr uint8_t kStickUp = 0x01, kStickDown = 0x02, kStickLeft = 0x04, kStickRight = 0x08;
constexpr uint8_t kTrigger1 = 0x10, kTrigger2 = 0x20;
// Dead zone of the analog stick, whose axes run from -32768 to 32767: it must be pushed a little
// over a third of the way before it counts as a direction.
constexpr int kAxisThreshold = 12000;

// The MachineHost for a windowed run. It owns the window, renderer and texture it is given, but
// holds the harness by reference, so the harness must outlive it.
class WindowMonitor : public pc98::MachineHost {
public:
    // The key map is built here from the layout in force at that moment, which needs SDL's video
    // part already running.
    WindowMonitor(Harness& harness, const HostOptions& options, SDL_Window* window, SDL_Renderer* renderer,
                  SDL_Texture* texture)
        : harness_(harness),
          window_(window),
          renderer_(renderer),
          texture_(texture),
          key_map_(make_key_map()),
          frame_(kWidth * kHeight),
          shown_(kWidth * kHeight, 0xFFFFFFFFu),
          audio_(options, window) {}

    // Controllers are closed while SDL is still up, and the texture goes before its renderer and
    // the renderer before its window, since each depends on the next.
    ~WindowMonitor() override {
        for (auto& pad : pads_)
            if (pad.controller) SDL_GameControllerClose(pad.controller);
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    void retrace_start(pc98::Machine& machine, uint64_t tick) override {
        // A key let go within a frame of going down stays down until the
        // second retrace after its press, so the program runs a whole frame
        // with it held: quick taps are never lost.
        ++retraces_;
        // The index moves on only when nothing is erased, because an erase shifts the next code
        // into the same place. A key pressed at count 10 and let go at once is kept at retrace 11
        // (difference 1) and lifted at 12 (difference 2).
        for (size_t i = 0; i < deferred_releases_.size();) {
            const uint8_t code = deferred_releases_[i];
            if (retraces_ - pressed_at_[code] >= 2) {
                machine.keyboard().set_key(code, false);
                deferred_releases_.erase(deferred_releases_.begin() + long(i));
            } else {
                ++i;
            }
        }
        // Input goes in before the harness runs and the screen is composed, so both see the
        // machine with this retrace's keys.
        pump_events(machine);
        harness_.on_retrace(machine, tick);
        audio_.play(harness_.sound());
        compose_screen(machine, frame_.data());
        // A still screen costs nothing beyond the composition.
        if (dirty_ || std::memcmp(frame_.data(), shown_.data(), frame_.size() * sizeof(uint32_t)) != 0) {
            // Copied rather than swapped, so shown_ holds exactly what present uploads and what a
            // later screenshot saves.
            shown_ = frame_;
            present();
        }
    }

    // Sleeps until the given time but wakes for each event. If the time has already passed, the
    // loop ends at once and the waiting events are still handled.
    void wait_until(pc98::Machine& machine, std::chrono::steady_clock::time_point when) override {
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= when) break;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count();
            SDL_Event event;
            // The cast drops fractions, so 0.4 ms left would become a timeout of 0 and the loop
            // would spin. At least 1 ms is asked for, which may overrun the target slightly.
            if (SDL_WaitEventTimeout(&event, int(std::max<long long>(1, ms)))) handle(machine, event);
        }
        pump_events(machine);
    }

private:
    // One controller slot; its index in pads_ is the machine's stick number. A null controller
    // means the slot is free. start and back hold the last seen button states, so that update_pad
    // can tell a change from a repeat.
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        bool start = false, back = false;
    };

    void pump_events(pc98::Machine& machine) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(machine, event);
    }

    // Uploads shown_ and draws it over the whole logical area. The pitch is in bytes: 640 pixels
    // of 4 bytes make 2560.
    void present() {
        SDL_UpdateTexture(texture_, nullptr, shown_.data(), kWidth * int(sizeof(uint32_t)));
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // The clear blackens the borders that the copy leaves uncovered when the window's shape or
        // an integer scale does not fit the picture.
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        dirty_ = false;
    }

    void toggle_fullscreen() {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // The new window size needs a present even if the machine's screen stays still.
        dirty_ = true;
    }

    // Saves the picture last presented, at 640 by 400 whatever the window's scale. Names are tried
    // from 0001 to 9999 in the working directory and the first unused one is taken, so earlier
    // shots are kept; with none left, name stays empty and a failure is reported.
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
        if (name.empty() || !write_png(name, shown_.data(), kWidth, kHeight, error))
            std::fprintf(stderr, "zoltrax: screenshot failed: %s\n", name.empty() ? "no free name" : error.c_str());
        else
            std::fprintf(stderr, "zoltrax: screenshot saved as %s\n", name.c_str());
    }

    // Host shortcuts are tried first and return before the machine sees the press. Their key-up
    // still goes through the map, where it either finds no code or lifts a key that is already up.
    void key(pc98::Machine& machine, const SDL_KeyboardEvent& k, bool down) {
        const SDL_Scancode sc = k.keysym.scancode;
        if (down && !k.repeat) {
            if (sc == SDL_SCANCODE_F12) return screenshot();
            if (sc == WindowAudio::kMuteKey) return audio_.toggle_mute(window_);
            // Enter alone belongs to the machine; with Alt held it switches the window instead.
            if (sc == SDL_SCANCODE_F11 || (sc == SDL_SCANCODE_RETURN && (k.keysym.mod & KMOD_ALT)))
                return toggle_fullscreen();
        }
        const uint8_t code = key_map_[sc];
        if (code == kNoKey) return;
        if (!down) return release(machine, code);
        // The host's auto-repeat stops here: the key is already down, and letting it through would
        // restart the hold time and push the character again.
        if (k.repeat) return;
        press(machine, code, key_codes::dos_char(code, k.keysym.mod & KMOD_SHIFT));
    }

    // Puts a key down and, if it types a character, pushes that too, as the machine's keyboard
    // takes the key state and the characters separately. Shared by the keyboard and the pad's
    // Start and Back.
    void press(pc98::Machine& machine, uint8_t code, std::optional<uint8_t> dos_char) {
        // A release still pending from an earlier tap is dropped, or it would lift the key while
        // it is held again.
        auto deferred = std::find(deferred_releases_.begin(), deferred_releases_.end(), code);
        if (deferred != deferred_releases_.end()) deferred_releases_.erase(deferred);
        machine.keyboard().set_key(code, true);
        pressed_at_[code] = retraces_;
        if (dos_char) machine.keyboard().push_char(*dos_char);
    }

    // Lifts the key at once if two retraces have begun since its press; otherwise queues it for
    // retrace_start. A code is queued once at most, so a second release of the same key adds
    // nothing.
    void release(pc98::Machine& machine, uint8_t code) {
        if (retraces_ - pressed_at_[code] >= 2) return machine.keyboard().set_key(code, false);
        if (std::find(deferred_releases_.begin(), deferred_releases_.end(), code) == deferred_releases_.end())
            deferred_releases_.push_back(code);
    }

    // Takes the first free slot. With both in use the controller is ignored, and if opening fails
    // the slot stays free for a later one.
    void open_pad(int device_index) {
        for (auto& pad : pads_) {
            if (pad.controller) continue;
            pad.controller = SDL_GameControllerOpen(device_index);
            if (pad.controller) pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.controller));
            return;
        }
    }

    // Closes the controller and lifts all it could be holding, since no button-up will come from
    // it any more. ESC and Q are lifted directly, without the wait that release applies.
    void close_pad(pc98::Machine& machine, SDL_JoystickID id) {
        for (size_t i = 0; i < pads_.size(); ++i) {
            Pad& pad = pads_[i];
            if (pad.controller && pad.id == id) {
                SDL_GameControllerClose(pad.controller);
                // Clearing the slot also resets start and back, so the next controller placed here
                // begins with both buttons up.
                pad = Pad{};
                set_stick(machine, int(i), 0);
                machine.keyboard().set_key(key_codes::ESC, false);
                machine.keyboard().set_key(key_codes::Q, false);
            }
        }
    }

    // Passes the lines to whichever of the two boards the machine has, or to both. Here a set bit
    // means pressed, and 0 lets everything go.
    static void set_stick(pc98::Machine& machine, int stick, uint8_t lines) {
        if (pc98::FmBoard* fm = machine.fm_board()) fm->set_stick(stick, lines);
        if (pc98::JoystickBoard* board = machine.joystick_board()) board->set_stick(stick, lines);
    }

    // The pad's d-pad or left stick are the stick's directions, A and B its
    // two triggers; Start and Back stand for the ESC and Q keys, so a race
    // can be paused and left without the keyboard.
    void update_pad(pc98::Machine& machine, size_t slot) {
        Pad& pad = pads_[slot];
        SDL_GameController* c = pad.controller;
        auto button = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
        const int ax = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        const int ay = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
        // The lines are rebuilt from the controller's whole state at each event, so a missed
        // change cannot stay stuck. D-pad up with A held gives 0x01 | 0x10 = 0x11.
        uint8_t lines = 0;
        if (button(SDL_CONTROLLER_BUTTON_DPAD_UP) || ay < -kAxisThreshold) lines |= kStickUp;
        if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || ay > kAxisThreshold) lines |= kStickDown;
        if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || ax < -kAxisThreshold) lines |= kStickLeft;
        if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || ax > kAxisThreshold) lines |= kStickRight;
        if (button(SDL_CONTROLLER_BUTTON_A)) lines |= kTrigger1;
        if (button(SDL_CONTROLLER_BUTTON_B)) lines |= kTrigger2;
        set_stick(machine, int(slot), lines);
        const bool start = button(SDL_CONTROLLER_BUTTON_START), back = button(SDL_CONTROLLER_BUTTON_BACK);
        // Stick movement also leads here, so a key is pressed or released only when its button has
        // changed. Otherwise moving the stick with Start held would push ESC again and again.
        if (start != pad.start) {
            if (start)
                press(machine, key_codes::ESC, 0x1B);
            else
                release(machine, key_codes::ESC);
        }
        if (back != pad.back) {
            if (back)
                press(machine, key_codes::Q, 'q');
            else
                release(machine, key_codes::Q);
        }
        pad.start = start;
        pad.back = back;
    }

    void handle(pc98::Machine& machine, const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT: throw HostStop{0};  // the machine is switched off
        case SDL_KEYDOWN:
        case SDL_KEYUP: key(machine, event.key, event.type == SDL_KEYDOWN); break;
        case SDL_WINDOWEVENT:
            // Without focus the window gets no more key events, so keys held at that moment are
            // lifted now.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) machine.keyboard().release_all();
            dirty_ = true;
            break;
        // For an added controller, which is a device index to open; for a removed one it is the
        // instance id that open_pad stored.
        case SDL_CONTROLLERDEVICEADDED: open_pad(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: close_pad(machine, event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            for (size_t i = 0; i < pads_.size(); ++i)
                if (pads_[i].controller && pads_[i].id == event.cbutton.which) update_pad(machine, i);
            break;
        default: break;
        }
    }

    Harness& harness_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    std::array<uint8_t, SDL_NUM_SCANCODES> key_map_;
    std::vector<uint32_t> frame_;
    std::vector<uint32_t> shown_;
    std::array<Pad, 2> pads_{};
    uint64_t retraces_ = 0;
    // The retrace count at each key's last press, indexed by scan code; 256 entries cover any
    // uint8_t.
    std::array<uint64_t, 256> pressed_at_{};
    std::vector<uint8_t> deferred_releases_;
    // Starts true so that the first retrace presents, whatever the comparison finds.
    bool dirty_ = true;
    WindowAudio audio_;
};

}  // namespace

// Returns the monitor, or null with error set. Each failure after SDL_Init undoes the steps before
// it in reverse, so the caller has nothing to clean up.
std::unique_ptr<pc98::MachineHost> make_window_monitor(pc98::Machine&, Harness& harness, const HostOptions& options,
                                                       std::string& error) {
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
    // Set before the texture is made, because SDL fixes a texture's scaling filter at its
    // creation.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // For a 4:3 picture the 400 lines are stretched over 480, a factor of 1.2. At scale 2 the
    // window is then 1280 by 960 instead of 1280 by 800.
    const int logical_height = options.aspect_4_3 ? 480 : kHeight;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow("ZOLTRAX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kWidth * options.scale, logical_height * options.scale, flags);
    if (!window) {
        error = std::string("cannot open a window (") + SDL_GetError() + "); use --headless to run without a window";
        SDL_Quit();
        return nullptr;
    }
    // Presenting on the host's vertical blank keeps tearing away; the
    // machine's own clock keeps the game at 56.42 Hz whatever the host rate.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        error = std::string("cannot draw into the window (") + SDL_GetError() + ")";
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    SDL_RenderSetLogicalSize(renderer, kWidth, logical_height);
    // Whole-number scaling keeps pixels equal in size, but is turned off for 4:3, where the lines
    // are stretched unevenly anyway.
    SDL_RenderSetIntegerScale(renderer, options.aspect_4_3 ? SDL_FALSE : SDL_TRUE);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (!texture) {
        error = std::string("cannot make the screen texture (") + SDL_GetError() + ")";
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    return std::make_unique<WindowMonitor>(harness, options, window, renderer, texture);
}
