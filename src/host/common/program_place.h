#pragma once
// Where the program is shown to live, and so where its record book and
// replays go. Run from the folder it was built in (a record book beside it
// that can be written), everything stays beside the executable. Installed
// (no writable book beside it, a pristine one beside it or in the folder
// the install put it in), the records live in the user's data folder
// ($XDG_DATA_HOME/zoltrax or ~/.local/share/zoltrax, user_folder.h), seeded
// with the pristine book on first start; the program is then shown to DOS as
// living there, while its file (and the pack behind it) is still read from
// where it lies.
#include <string>

struct ProgramPlace {
    std::string image;        // the executable's own file
    std::string shown_path;   // the program's full path as DOS shows it
    std::string records_dir;  // where zolt.dat and the replays are kept
    std::string warning;      // set when the data folder could not be made ready,
                              // or the records folder's path is too long for the game
};

// Where an install puts the pristine record book, relative to the
// program's folder (the build's install layout decides it).
const char* installed_data_from_program();

// The environment variables that decide the data folder.
struct DataHome {
    const char* xdg_data_home = nullptr;
    const char* home = nullptr;
};

DataHome data_home_from_environment();

// Decides where the program lives. With `prepare`, the data folder is made
// and seeded when it is to be used; a failure there leaves the program shown
// beside its file, with a warning.
ProgramPlace find_program_place(const std::string& image, const DataHome& env, bool prepare);
