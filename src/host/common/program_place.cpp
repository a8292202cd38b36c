/*
 * Chooses the folder that holds the game's records and puts a first record book there.
 * find_program_place starts from the layout beside the executable and turns to the user's data
 * folder when the book there is missing or cannot be written. seed_record_book works on the place
 * that this returns, so it has to run afterwards. File system failures come back as text, with an
 * empty string for success.
 */
#include "host/common/program_place.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "files/dos_calls.h"
#include "host/common/user_folder.h"
#include "records/record_book.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBook = RECORD_BOOK_NAME;
// The game builds the path of each of its files in a buffer of PATH_BYTES:
// the folder, a separator, the longest name ("zoltvtr.NNN") and the NUL.
constexpr size_t kLongestFolder = PATH_BYTES - 1 - 11 - 1;

// A folder whose path is too long for the game can hold no file it opens.
std::string too_long(const std::string& folder) {
    if (folder.size() <= kLongestFolder) return {};
    return "the path of " + folder + " is longer than the game's file names allow (" + std::to_string(kLongestFolder) +
           " bytes)";
}

bool writable(const fs::path& p) { return ::access(p.c_str(), W_OK) == 0; }

std::string make_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return "cannot make " + folder.string() + ": " + ec.message() + "; the records stay beside the program";
    return {};
}

}  // namespace

std::string seed_record_book(const ProgramPlace& place) {
    if (place.pristine_book.empty()) return {};
    const fs::path folder = place.records_dir;
    std::error_code ec;
    const fs::path book = folder / kBook;
    // A recovery copy without a book still counts as the player's records, so nothing is seeded
    // beside it.
    if (fs::exists(book, ec) ||
        fs::exists(folder / fs::path(kBook).replace_extension(RECORD_BOOK_RECOVERY_EXTENSION), ec))
        return {};
    // The temporary file lies in the book's own folder, so the rename stays within one file system
    // and the book appears under its name in one step.
    const fs::path part = folder / (std::string(kBook) + ".new");
    fs::remove(part, ec);
    fs::copy_file(place.pristine_book, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(part, book, ec);
    if (ec) {
        fs::remove(part, ec);
        return "cannot put a record book in " + folder.string() + ": " + ec.message() +
               "; the records stay beside the program";
    }
    return {};
}

ProgramPlace place_beside(const std::string& image) {
    const std::string own_dir = fs::path(image).parent_path().string();
    return {image, image, own_dir, too_long(own_dir), {}};
}

const char* installed_data_from_program() { return ZOLTRAX_DATA_INSTALLED; }

DataHome data_home_from_environment() { return {std::getenv("XDG_DATA_HOME"), std::getenv("HOME")}; }

ProgramPlace find_program_place(const std::string& image, const DataHome& env, bool prepare) {
    const fs::path own_dir = fs::path(image).parent_path();
    ProgramPlace place = place_beside(image);
    std::error_code ec;
    const fs::path beside = own_dir / kBook;
    // Write access to the book alone is not enough: making or renaming files beside it needs write
    // access to the folder.
    if (fs::exists(beside, ec) && writable(own_dir) && writable(beside)) return place;

    fs::path pristine = beside;
    if (!fs::exists(pristine, ec)) pristine = (own_dir / installed_data_from_program() / kBook).lexically_normal();
    if (!fs::exists(pristine, ec)) return place;  // no book anywhere: the game says so itself

    const fs::path folder = user_folder(env.xdg_data_home, env.home, kDataHomeDefault);
    if (folder.empty()) {
        place.warning = "no home folder for the records; they stay beside the program";
        return place;
    }
    // Without `prepare` nothing is made, so the place returned may name a folder that does not
    // exist yet.
    if (const std::string error = prepare ? make_folder(folder) : ""; !error.empty()) {
        place.warning = error;
        return place;
    }
    // Replaces the warning place_beside may have set for the program's own folder, which no longer
    // matters once the records move. A data folder with too long a path is still used, but with
    // the warning.
    place.warning = too_long(folder.string());
    place.records_dir = folder.string();
    place.shown_path = (folder / fs::path(image).filename()).string();
    place.pristine_book = pristine.string();
    return place;
}
