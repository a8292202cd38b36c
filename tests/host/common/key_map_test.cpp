// The key map file: the defaults, lines that replace them, bad lines reported
// by number with the default kept, and the file made on first start.
#include "host/common/key_map.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/common/key_codes.h"
#include "host/common/key_map_defaults.h"
#include "support/scratch_dir.h"
#include "support/test_name.h"

namespace {

namespace fs = std::filesystem;

// A resolver of the test's own: every default host name, and a few more,
// numbered in the order they are first asked for; case does not matter.
class FakeHosts {
public:
    // An input's number is its index in known_, so the default hosts come first, in table order,
    // and pad:x follows. Names are stored in lower case because the resolver lowers what it is
    // asked for.
    FakeHosts() {
        for (const DefaultBinding& d : kDefaultBindings) known_.push_back(lower(d.host));
        known_.push_back("pad:x");
    }
    // The returned function keeps a pointer to this object, so the object has to outlive it. The
    // second value of a result is true for names that begin with "pad:", which marks controller
    // buttons; an unknown name gives nullopt.
    HostResolver resolver() const {
        return [this](std::string_view name) -> std::optional<ResolvedHost> {
            const std::string l = lower(std::string(name));
            for (size_t i = 0; i < known_.size(); ++i)
                if (known_[i] == l) return ResolvedHost{HostInput(i), l.rfind("pad:", 0) == 0};
            return std::nullopt;
        };
    }
    // For names in known_ only: the result is dereferenced without a check.
    HostInput input(const std::string& name) const { return resolver()(name)->input; }

private:
    // Changes A to Z alone, whatever the locale, and works on its own copy of the string.
    static std::string lower(std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return s;
    }
    // The order is part of the numbering, so a new name belongs at the end.
    std::vector<std::string> known_;
};

// The first binding of the input wins. Nullopt means that the input has no entry, which differs
// from an entry bound to NONE, whose target is KeyTarget{}.
std::optional<KeyTarget> target_of(const std::vector<KeyBinding>& map, HostInput input) {
    for (const KeyBinding& b : map)
        if (b.input == input) return b.target;
    return std::nullopt;
}

// The name must be one that from_name knows, since its optional is dereferenced directly.
KeyTarget key(const char* name) { return KeyTarget{KeyTarget::Kind::Key, *key_codes::from_name(name)}; }

// Reads the text through a string stream, so no file is needed. Empty text yields the built-in
// bindings alone, which the tests use as the reference.
std::vector<KeyBinding> read(const FakeHosts& hosts, const std::string& text, std::vector<std::string>& problems) {
    std::istringstream in(text);
    return read_key_map(in, hosts.resolver(), problems);
}

TEST(KeyMap, TheFreshFileReadsBackAsTheDefaultsWithEveryTargetNamed) {
    FakeHosts hosts;
    std::vector<std::string> problems;
    const auto from_file = read(hosts, default_key_map_text(), problems);
    // The message after << is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    const auto defaults = read(hosts, "", problems);
    ASSERT_EQ(from_file.size(), std::size(kDefaultBindings));
    // Comparing by index demands the same order as well as the same bindings, and lets
    // kDefaultBindings[i] name the one that differs.
    for (size_t i = 0; i < defaults.size(); ++i) {
        EXPECT_EQ(from_file[i].input, defaults[i].input);
        EXPECT_TRUE(from_file[i].target == defaults[i].target) << kDefaultBindings[i].host;
    }
    // Fixed expectations beside the comparison: two readings wrong in the same way would still
    // match each other.
    EXPECT_TRUE(*target_of(defaults, hosts.input("Z")) == key("Z"));
    EXPECT_TRUE(*target_of(defaults, hosts.input("Pad:start")) == key("ESC"));
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_TRUE(
        (*target_of(defaults, hosts.input("Pad:a")) == KeyTarget{KeyTarget::Kind::StickLine, stick_lines::TRIGGER_1}));
}

TEST(KeyMap, LinesReplaceTheDefaultsOfTheirHostKeysOnly) {
    FakeHosts hosts;
    std::vector<std::string> problems;
    // The lines vary what the parser must accept: a host name in another case, a comment after the
    // target, no spaces around the sign, an empty line, and "=" as a host key, where the first
    // sign is the name and the second the separator.
    const auto map = read(hosts,
                          "# swap accelerate and brake\n"
                          "z = X   # the key labelled Z brakes\n"
                          "X=Z\n"
                          "\n"
                          "Space = NONE\n"
                          "Pad:x = space\n"
                          "= = ESC\n"
                          "Pad:b = STICK-UP\n",
                          problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(*target_of(map, hosts.input("Z")) == key("X"));
    EXPECT_TRUE(*target_of(map, hosts.input("X")) == key("Z"));
    // NONE leaves an entry with an empty target instead of removing it, so the default does not
    // come back and the count below still includes it.
    EXPECT_TRUE(*target_of(map, hosts.input("Space")) == KeyTarget{});
    EXPECT_TRUE(*target_of(map, hosts.input("Pad:x")) == key("SPACE"));
    EXPECT_TRUE(*target_of(map, hosts.input("=")) == key("ESC"));
    EXPECT_TRUE((*target_of(map, hosts.input("Pad:b")) == KeyTarget{KeyTarget::Kind::StickLine, stick_lines::UP}));
    EXPECT_TRUE(*target_of(map, hosts.input("Return")) == key("RETURN"));
    // Six lines bind something; five take over a default's entry and one adds its own, hence one
    // more than the defaults.
    EXPECT_EQ(map.size(), std::size(kDefaultBindings) + 1);  // Pad:x is new
}

TEST(KeyMap, ABadLineIsReportedByNumberAndTheDefaultStays) {
    struct Case {
        const char* line;
        const char* complaint;
    };
    // STICK-UP is a known target, refused here because Z is a keyboard key, so it gets a different
    // complaint from FOO. The two incomplete lines share one complaint that quotes the line as
    // written.
    const Case cases[] = {
        {"Z = FOO", "unknown PC-98 key 'FOO'"},
        {"Z = STICK-UP", "joystick lines such as STICK-UP are for controller buttons only"},
        {"Z", "expected HOST = TARGET, got 'Z'"},
        {"Z =", "expected HOST = TARGET, got 'Z ='"},
        {"Wobble = Z", "unknown host key or controller button 'Wobble'"},
    };
    FakeHosts hosts;
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        // The bad line comes third, after a comment that counts in the numbering too. The good
        // line before it shows that one error does not discard the rest.
        const auto map = read(hosts, std::string("# first\nX = Z\n") + c.line + "\n", problems);
        ASSERT_EQ(problems.size(), 1u) << c.line;
        EXPECT_EQ(problems[0], std::string("line 3: ") + c.complaint + "; the built-in binding stays");
        EXPECT_TRUE(*target_of(map, hosts.input("Z")) == key("Z")) << c.line;
        EXPECT_TRUE(*target_of(map, hosts.input("X")) == key("Z")) << c.line;  // the good line still counts
    }
}

TEST(KeyMap, TheUsersFileLivesInTheConfigFolder) {
    EXPECT_EQ(default_key_map_path("/cfg", "/home/u"), "/cfg/zoltrax/keys.conf");
    // A relative config folder is treated as if it were not set, and the home folder is used.
    EXPECT_EQ(default_key_map_path("relative", "/home/u"), "/home/u/.config/zoltrax/keys.conf");
    EXPECT_EQ(default_key_map_path(nullptr, "/home/u"), "/home/u/.config/zoltrax/keys.conf");
    // Without HOME, the home folder the password database gives, as for the
    // records.
    const passwd* pw = ::getpwuid(::getuid());
    // getpwuid gives null for a user without an entry, and pw_dir is read next.
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(default_key_map_path(nullptr, nullptr), std::string(pw->pw_dir) + "/.config/zoltrax/keys.conf");
}

class KeyMapFile : public ::testing::Test {
protected:
    // Named after the running test, so that two tests do not share a folder.
    const test_support::ScratchDir dir_{"keymap_" + test_support::current_test_name()};
    FakeHosts hosts_;
};

TEST_F(KeyMapFile, AMissingUsersFileIsMadeWithTheDefaultsAndThenRead) {
    const fs::path path = dir_ / "zoltrax" / "keys.conf";
    std::vector<std::string> messages;
    // The true argument asks for a missing file to be made. The test does not create the zoltrax
    // folder itself, so loading has to make that as well.
    auto map = load_key_map(path.string(), true, hosts_.resolver(), messages);
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(fs::exists(path));
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), default_key_map_text());

    // The temporary stream closes at the end of the statement, so both lines are on disk before
    // the next load. They follow the defaults already in the file: NOKEY is refused, then "Z = X"
    // overrides the earlier Z line.
    std::ofstream(path, std::ios::app) << "Z = NOKEY\nZ = X\n";
    map = load_key_map(path.string(), true, hosts_.resolver(), messages);
    ASSERT_EQ(messages.size(), 1u);
    // rfind from position 0 tests for a prefix. The number itself is left out because it depends
    // on how long the default text is.
    EXPECT_EQ(messages[0].rfind(path.string() + ": line ", 0), 0u) << messages[0];
    EXPECT_TRUE(*target_of(map, hosts_.input("Z")) == key("X"));
}

TEST_F(KeyMapFile, ANamedFileThatIsMissingIsReportedAndNotMade) {
    const fs::path path = dir_ / "mine.conf";
    std::vector<std::string> messages;
    // With false, a missing file is an error to report, not one to create.
    const auto map = load_key_map(path.string(), false, hosts_.resolver(), messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "cannot read the key map " + path.string() + "; the built-in keys are used");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(map.size(), std::size(kDefaultBindings));
}

// Files that are no key map: each is refused at once with its reason, and
// the built-in keys are used; none blocks the start (a named pipe with no
// writer, a device) or is read further than a key map can be long.
TEST_F(KeyMapFile, AFileThatIsNoKeyMapIsRefusedAtOnceWithItsReason) {
    const fs::path folder = dir_ / "folder.conf";
    const fs::path fifo = dir_ / "pipe.conf";
    const fs::path big = dir_ / "big.conf";
    fs::create_directory(folder);
    // Opening a pipe for reading in the ordinary way waits for a writer, and this one has none.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 65537 bytes, one more than 64 KB, so the case sits just past the limit.
    std::ofstream(big) << std::string(64 * 1024 + 1, '#');
    const struct {
        fs::path path;
        const char* why;
    } cases[] = {
        {folder, "it is a folder"},
        {fifo, "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
        {big, "it is larger than 64 KB"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> messages;
        // The load runs in a child process, because a blocked open or an endless read could not be
        // interrupted from within the test. The parent can time the child and kill it.
        const pid_t child = ::fork();
        if (child == 0) {
            // The child reports through its exit code, 0 for exactly the one expected message. It
            // leaves by _exit, which skips destructors and the rest of the test run, so the
            // scratch folder stays the parent's to clean up.
            load_key_map(c.path.string(), false, hosts_.resolver(), messages);
            ::_exit(messages.size() == 1 && messages[0] == "cannot read the key map " + c.path.string() + " (" + c.why +
                                                               "); the built-in keys are used"
                        ? 0
                        : 1);
        }
        int status = -1;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // With WNOHANG, waitpid gives 0 while the child runs, so this polls every 5 ms for up to
        // 20 s. When the child ends, this call collects it and fills status.
        while (::waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A child already collected in the loop makes this call return -1, so 0 means that it is
        // still running. After the kill, the blocking wait keeps it from staying behind as a
        // zombie.
        if (::waitpid(child, &status, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << c.path << ": still reading after 20 s";
            continue;
        }
        // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first; a
        // crash in the child fails here too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.path << ": not refused as " << c.why;
    }
}

// Bad lines by the thousand: twenty are said, then how many more; a line
// too long is one of them, and the file's control bytes are shown escaped.
TEST(KeyMap, BadLinesAreBoundedAndTheirControlBytesEscaped) {
    FakeHosts hosts;
    // The second line is 5000 letters plus " = X", 5004 bytes against a limit of 4096. Its form is
    // otherwise valid, but the length is what gets reported.
    std::string text = "\x1b]0;pwned\x07 = ESC\n" + std::string(5000, 'Z') + " = X\n";
    for (int i = 0; i < 1000; ++i) text += "nonsense\n";
    // A good line after the thousand bad ones shows that reading goes on once messages are no
    // longer added.
    text += "Z = X\n";
    std::vector<std::string> problems;
    const auto map = read(hosts, text, problems);
    // 2 + 1000 lines are bad. Twenty are reported one by one and the last entry counts the others:
    // 1002 - 20 = 982.
    ASSERT_EQ(problems.size(), 21u);
    EXPECT_EQ(problems[0],
              "line 1: unknown host key or controller button '\\x1B]0;pwned\\x07'; the built-in binding stays");
    EXPECT_EQ(problems[1], "line 2: longer than 4096 bytes; the built-in binding stays");
    EXPECT_EQ(problems[20], "982 more bad lines, not shown; their built-in bindings stay");
    // The escape byte must not survive in any message, since a terminal would act on it instead of
    // showing it.
    for (const std::string& p : problems) EXPECT_EQ(p.find('\x1b'), std::string::npos) << p;
    EXPECT_TRUE(*target_of(map, hosts.input("Z")) == key("X"));
}

}  // namespace
