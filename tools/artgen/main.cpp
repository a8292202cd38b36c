// zoltrax_artgen PALETTE OUTDIR: writes zoltmap.bft, zoltcar.bft,
// logo2p.bft and vxlogo.bft.
#include <cstdio>
#include <exception>
#include <string>

#include "art.h"
#include "bfnt_writer.h"
#include "byte_file.h"

// Returns 2 for a wrong argument count and 1 for an exception. The files are written one after
// another, so a failure leaves those already finished in OUTDIR.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zoltrax_artgen PALETTE OUTDIR\n");
        return 2;
    }
    try {
        const Palette16 palette = read_palette(argv[1]);
        const std::string dir = argv[2];
        write_bytes(dir + "/zoltmap.bft", bfnt_four_bit(draw_course_tiles(palette), palette));
        write_bytes(dir + "/zoltcar.bft", bfnt_four_bit(draw_cars(palette), palette));
        write_bytes(dir + "/logo2p.bft", bfnt_four_bit(draw_maker_logo(palette), palette));
        // These letters are drawn and stored with their own palette, not the one from PALETTE;
        // both calls need the same one for the pixel values to match the stored colours.
        const Palette16 library = library_logo_palette();
        write_bytes(dir + "/vxlogo.bft", bfnt_four_bit(draw_library_letters(library), library));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zoltrax_artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
