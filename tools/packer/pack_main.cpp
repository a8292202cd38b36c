// zoltrax_pack: builds a data pack from member files, or appends one to a
// program file.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "member_args.h"
#include "pack_writer.h"

namespace {

bool read_file(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Returns 1 so that main can pass the result on as its exit status.
int fail(const std::string& message) {
    std::fprintf(stderr, "zoltrax_pack: %s\n", message.c_str());
    return 1;
}

// The member's time: its modification time, no later than SOURCE_DATE_EPOCH
// when that is set, so that a rebuild gives the same bytes.
std::time_t member_time(const struct stat& st) {
    std::time_t t = st.st_mtime;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long e = std::strtoll(epoch, &end, 10);
        // An empty, malformed or negative value is ignored and leaves the file's own time. The
        // test of *epoch is needed because an empty string would otherwise pass as 0.
        if (*epoch != 0 && *end == 0 && e >= 0 && e < t) t = std::time_t(e);
    }
    return t;
}

}  // namespace

// Everything is read and built in memory before the output is opened, so OUT may name the same
// file as EXE, and a bad member stops the run before anything is written.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    packer::Options options;
    std::string error;
    if (!packer::parse_options(args, options, error))
        return fail(error +
                    "\nusage: zoltrax_pack -o OUT [--append-to EXE] [--key N] METHOD[,scrambled][,inverted]:PATH...");

    std::vector<packer::Member> members;
    for (const packer::MemberArg& a : options.members) {
        packer::Member m;
        m.name = a.name;
        m.method = a.method;
        m.scrambled = a.scrambled;
        m.inverted = a.inverted;
        struct stat st {};
        if (stat(a.path.c_str(), &st) != 0) return fail("cannot read " + a.path + ": " + std::strerror(errno));
        if (!S_ISREG(st.st_mode)) return fail(a.path + " is not a regular file");
        if (!read_file(a.path, m.data)) return fail("cannot read " + a.path);
        packer::dos_time_date(member_time(st), m.dos_time, m.dos_date);
        members.push_back(std::move(m));
    }

    // Starts as the program's bytes when appending, otherwise empty; the pack goes behind them.
    std::vector<uint8_t> out;
    if (options.append_to) {
        if (!read_file(*options.append_to, out)) return fail("cannot read " + *options.append_to);
        const auto end = packer::elf_image_end(out);
        if (!end) return fail(*options.append_to + " is not an ELF program file");
        // The file must end exactly where its image does: a 50000-byte image with a 1200-byte pack
        // has 51200 bytes and is refused. This keeps a second pack from being added behind the
        // first.
        if (*end != out.size())
            return fail(*options.append_to + " does not end at its image end (" + std::to_string(*end) + " of " +
                        std::to_string(out.size()) + " bytes): it carries a pack already or is damaged");
    }
    try {
        const std::vector<uint8_t> pack = packer::build_pack(members, options.key);
        out.insert(out.end(), pack.begin(), pack.end());
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    // Written beside OUT and renamed over it at the end, so a failed write leaves the old OUT
    // untouched.
    const std::string temp = options.out + ".part";
    {
        std::ofstream o(temp, std::ios::binary | std::ios::trunc);
        if (!o) return fail("cannot create " + temp + ": " + std::strerror(errno));
        o.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        // Closing flushes the buffer, so the test after it also sees errors of the last write.
        o.close();
        if (!o) {
            std::remove(temp.c_str());
            return fail("cannot write " + temp);
        }
    }
    // The new file takes the program's permission bits, or it would lose its execute bit. This
    // comes before the rename so that OUT appears with them in place.
    if (options.append_to) {
        struct stat st {};
        if (stat(options.append_to->c_str(), &st) == 0) chmod(temp.c_str(), st.st_mode & 07777);
    }
    if (std::rename(temp.c_str(), options.out.c_str()) != 0) {
        // Saved first, as remove may change errno.
        const std::string why = std::strerror(errno);
        std::remove(temp.c_str());
        return fail("cannot replace " + options.out + ": " + why);
    }
    return 0;
}
