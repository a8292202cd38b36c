/*
 * Parses the zoltrax_pack command line into Options without opening a file. parse_options walks
 * the arguments once, taking a value for the options that need one and handing arguments without a
 * leading dash to parse_member_arg. Both return false with a message in error at the first
 * problem, and out may then be half filled.
 */
#include "member_args.h"

#include <cerrno>
#include <cstdlib>

#include "pack_writer.h"

namespace packer {

bool parse_member_arg(const std::string& arg, MemberArg& out, std::string& error) {
    // The first colon splits, so a path may contain further colons: rle,scrambled:data/a.bin gives
    // method rle, one flag, path data/a.bin and name a.bin.
    const size_t colon = arg.find(':');
    if (colon == std::string::npos) {
        error = "member '" + arg + "' is not METHOD[,scrambled][,inverted]:PATH";
        return false;
    }
    out = MemberArg{};
    out.path = arg.substr(colon + 1);
    const std::string method_and_flags = arg.substr(0, colon);
    size_t at = 0;
    bool first = true;
    // The <= lets an empty word through, so a missing method or a trailing comma is reported
    // instead of ignored.
    while (at <= method_and_flags.size()) {
        const size_t comma = method_and_flags.find(',', at);
        const std::string word =
            method_and_flags.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (first) {
            if (word == "stored")
                out.method = METHOD_STORED;
            else if (word == "rle")
                out.method = METHOD_RLE;
            else {
                error = "unknown method '" + word + "' in '" + arg + "' (stored or rle)";
                return false;
            }
            first = false;
        } else if (word == "scrambled") {
            out.scrambled = true;
        } else if (word == "inverted") {
            out.inverted = true;
        } else {
            error = "unknown flag '" + word + "' in '" + arg + "' (scrambled or inverted)";
            return false;
        }
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    if (out.path.empty()) {
        error = "member '" + arg + "' has no path";
        return false;
    }
    const size_t slash = out.path.find_last_of('/');
    out.name = slash == std::string::npos ? out.path : out.path.substr(slash + 1);
    // The name rules live in name_problem, shared with the pack builder; the probe carries just
    // the fields it reads. An empty result means success. A path ending in a slash fails here with
    // an empty name.
    Member probe;
    probe.name = out.name;
    probe.method = out.method;
    probe.inverted = out.inverted;
    error = name_problem(probe);
    return error.empty();
}

bool parse_options(const std::vector<std::string>& args, Options& out, std::string& error) {
    out = Options{};
    out.key = DEFAULT_KEY;
    bool have_out = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value whatever it looks like, and moves i past it so that
        // the loop does not see it again.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        if (a == "-o") {
            if (!value(out.out)) return false;
            have_out = true;
        } else if (a == "--append-to") {
            std::string v;
            if (!value(v)) return false;
            out.append_to = v;
        } else if (a == "--key") {
            std::string v;
            if (!value(v)) return false;
            errno = 0;
            char* end = nullptr;
            // Base 0 also accepts 0x1F and octal 017. The test of *end catches trailing text such
            // as 12x, and errno, cleared above, catches overflow.
            const unsigned long k = std::strtoul(v.c_str(), &end, 0);
            if (v.empty() || *end != 0 || errno != 0 || k > 255) {
                error = "key '" + v + "' is not a number from 0 to 255";
                return false;
            }
            out.key = uint8_t(k);
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option '" + a + "'";
            return false;
        } else {
            MemberArg m;
            if (!parse_member_arg(a, m, error)) return false;
            out.members.push_back(m);
        }
    }
    if (!have_out || out.out.empty()) {
        error = "no output file (-o OUT)";
        return false;
    }
    return true;
}

}  // namespace packer
