#include "host/game_run.h"

#include <cstdio>

#include "files/result_codes.h"
#include "host/host_stop.h"
#include "machine/dos.h"
#include "shell/game_main.h"

int run_game(pc98::Machine& machine, Harness& harness, const std::string& program_path,
             const std::vector<std::string>& game_words) {
    // However the run ends, the WAV gets its sound up to that moment.
    struct SoundTail {
        Harness& harness;
        pc98::Machine& machine;
        ~SoundTail() { harness.take_sound(machine); }
    } sound_tail{harness, machine};
    machine.dos().set_failure_sink(
        [](const std::string& said) { std::fprintf(stderr, "zoltrax: %s\n", said.c_str()); });

    std::vector<std::string> words{program_path};
    words.insert(words.end(), game_words.begin(), game_words.end());
    std::vector<char*> game_argv;
    for (std::string& w : words) game_argv.push_back(w.data());
    game_argv.push_back(nullptr);
    try {
        return game_main(int(words.size()), game_argv.data()) & 0xFF;
    } catch (const pc98::DosExit& e) {
        // The game names no file when one it needs is missing or refused:
        // say where it looked.
        const pc98::Dos& dos = machine.dos();
        if (e.code == uint8_t(ERR_FILE_MISSING)) {
            if (!dos.last_open_failure().empty())
                std::fprintf(stderr, "zoltrax: %s\n", dos.last_open_failure().c_str());
            else if (!dos.last_opened().empty())
                std::fprintf(stderr, "zoltrax: %s was refused as damaged\n", dos.last_opened().c_str());
        }
        return e.code;
    } catch (const HostStop& s) {
        return s.code;
    }
}
