#pragma once
// Where the program is shown to live, and so where its record book and
// replays go. Run from the folder it was built in (a record book beside it
// that can be written), everything stays beside the executable. Installed
// (no writable book beside it, a pristine one beside it or in the folder
// the install put it in), the records live in the user's data folder
// ($XDG_DATA_HOME/zoltrax or ~/.local/share/zoltrax, user_folder.h), seeded
// with the pristine book on first start (once the run holds the records'
// lock, so that a second copy never seeds over a book being saved); the program is then shown to DOS as
// living there, while its file (and the pack behind it) is still read from
// where it lies.
#include <string>

struct ProgramPlace {
    std::string image;          // the executable's own file
    std::string shown_path;     // the program's full path as DOS shows it
    std::string records_dir;    // where zolt.dat and the replays are kept
    std::string warning;        // set when the data folder could not be made ready,
                                // or the records folder's path is too long for the game
    std::string pristine_book;  // the book to seed the records folder with; empty beside the program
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
// when it is to be used; a failure there leaves the program shown beside its
// file, with a warning.
ProgramPlace find_program_place(const std::string& image, const DataHome& env, bool prepare);

// Everything beside the program's file, as in its build folder.
ProgramPlace place_beside(const std::string& image);

// When the records folder has neither a record book nor its recovery copy,
// copies the pristine book in under a temporary name and renames it into
// place, so that a copy cut short never stands as the book. Empty, or why
// it could not (the records then stay beside the program).
std::string seed_record_book(const ProgramPlace& place);
