#pragma once
// The command line of zoltrax_pack:
//   zoltrax_pack -o OUT [--append-to EXE] [--key N] MEMBER...
// each MEMBER is METHOD[,scrambled][,inverted]:PATH, METHOD stored or rle;
// the member's name is the file name part of PATH.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace packer {

struct MemberArg {
    uint8_t method = 0;
    bool scrambled = false;
    bool inverted = false;
    std::string path;
    std::string name;
};

struct Options {
    std::string out;
    std::optional<std::string> append_to;
    uint8_t key = 0;
    std::vector<MemberArg> members;
};

bool parse_member_arg(const std::string& arg, MemberArg& out, std::string& error);
bool parse_options(const std::vector<std::string>& args, Options& out, std::string& error);

}  // namespace packer
