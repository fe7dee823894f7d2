#include "e2e/data_sets.h"
#include "e2e/run_tool.h"
#include "fixture/fixture.h"
#include "fixture/library_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/reference_reading.h"
#include "fixture/talk_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace zudezuv::e2e {
namespace {

// Texts of every kind the host's files hold: kanji and kana, half-width
// katakana, 0x5C and 0x7E, the NEC and IBM extensions and the user-defined
// area, bad bytes, and a lead byte that ends the field.
const std::vector<std::string> texts = {
    "\x93\xFA\x96\x7B\x8C\xEA \xB1\xDD \x5C\x7E",
    "\x87\x40\x87\x90\xED\x40\xFA\x40\xF0\x40",
    "bad \x80 \xA0 \x81\x20 \x85\x40 end\x93",
    "\x82\xA0\x82\xA2\x82\xA4\x83\x41\x83\x43 kana",
};

// A data set in which every text field holds the texts above, its
// listings long enough to fill the output buffer many times over.
struct JapaneseDataSets {
  fixture::TempDir root;

  JapaneseDataSets() {
    std::vector<std::vector<fixture::Note>> threads;
    for (int t = 0; t < 3000; ++t) {
      const std::string& a = texts[t % texts.size()];
      const std::string& b = texts[(t + 1) % texts.size()];
      threads.push_back(
          {{{.title = a.substr(0, 20),
             .author_id = "ID",
             .author_name = b.substr(0, 10),
             .kind = "Bas",
             .response_count = 1},
            a + "\r\n" + b + "\r\n" + a + b + "\r"},
           {{.title = b.substr(0, 20), .author_id = "ID", .kind = "Res", .note_number = 1},
            b + "\r\n\r\n" + a}});
    }
    fixture::write_note_file_set(root.path / "BBS", "N", fixture::lay_out_threads(threads));
    root.write("BBS/N.MSG", texts[0] + "\r\n");
    root.write("OTHERS/ALIAS.BBS", "N\r\nX\r\n" + texts[1] + "\r\nn\r\n");

    std::vector<fixture::LibraryRecordFields> entries;
    for (int e = 0; e < 12000; ++e) {
      const std::string& a = texts[e % texts.size()];
      entries.push_back({.number = static_cast<std::int16_t>(e % 30000 + 1),
                         .type = 'T',
                         .filename = "F.TXT",
                         .author_id = "ID",
                         .author_name = a.substr(0, 16),
                         .desc = a,
                         .kind = "TXT",
                         .description = a + "\r\n" + texts[(e + 2) % texts.size()]});
    }
    fixture::write_library_files(root.path / "LIB", fixture::lay_out_library(entries));

    std::string lines;
    for (int l = 0; l < 10000; ++l)
      lines += (fixture::talk_line("alice", {2000, 1, 2, 3, 4, 5}, texts[l % texts.size()]).bytes);
    fixture::write_talk_room(
        root.path / "TALK", "1", fixture::talk_room_header(texts[0]).bytes + lines,
        fixture::join({fixture::talk_user_header("lab"),
                       fixture::talk_user("alice", texts[2].substr(0, 16), 7)}));
  }

  std::vector<std::string> command(const std::string& word) const {
    if (word == "/BA" || word == "/BI")
      return {word, "N", root.dir() + "BBS/", root.dir() + "OTHERS/"};
    if (word == "/FA" || word == "/FI")
      return {word, root.dir() + "LIB/"};
    return {word, "1", root.dir() + "TALK/"};
  }
};

TEST(Utf8Output, EveryListingIsItsExactListingDecoded) {
  const JapaneseDataSets data;
  std::vector<std::vector<std::string>> commands = {{}};
  for (const std::string& word : every_switch)
    commands.push_back(data.command(word));
  for (const auto& command : commands) {
    const ToolRun exact = run_zudezuv(command);
    std::vector<std::string> with_option = {"--utf-8"};
    with_option.insert(with_option.end(), command.begin(), command.end());
    const ToolRun utf8 = run_zudezuv(with_option);
    EXPECT_EQ(utf8.status, 0) << testing::PrintToString(command);
    EXPECT_EQ(utf8.err, "");
    // Past the buffer's edge; /FA past twenty buffers.
    const std::size_t at_least = command.empty() ? 0 : command[0] == "/FA" ? 20 << 16 : 1 << 16;
    EXPECT_GT(exact.out.size(), at_least) << testing::PrintToString(command);
    EXPECT_TRUE(utf8.out == fixture::utf8_form_of(exact.out)) << testing::PrintToString(command);
    // --exact, and the last of the options, name the exact bytes.
    with_option.insert(with_option.begin(), "--exact");
    EXPECT_TRUE(run_zudezuv(with_option).out == utf8.out);
    with_option.front() = "--utf-8";
    with_option[1] = "--exact";
    EXPECT_TRUE(run_zudezuv(with_option).out == exact.out) << testing::PrintToString(command);
  }
}

TEST(Utf8Output, UnknownOptionsAreUnknownSwitches) {
  const std::vector<std::vector<std::string>> commands = {
      {"--utf8"}, {"--UTF-8"}, {"--"}, {"--exact", "--x", "/FI", "./"}, {"--utf-8", "/fi"},
  };
  for (const auto& args : commands) {
    ToolRun run = run_zudezuv(args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_EQ(run.out, "") << testing::PrintToString(args);
  }
  // zudezuv-json writes UTF-8 always and takes neither option.
  for (const char* option : {"--utf-8", "--exact"}) {
    ToolRun run = run_zudezuv_json({option});
    EXPECT_EQ(run.status, 2) << option;
    EXPECT_EQ(run.out, "") << option;
  }
}

TEST(Utf8Output, AFailedWriteExits1WithOneMessage) {
  const JapaneseDataSets data;
  std::vector<std::string> command = data.command("/FA");
  command.insert(command.begin(), "--utf-8");
  ToolRun run = run_zudezuv(command, {.stdout_path = "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zudezuv: write error: No space left on device\n");
}

// Why no pseudo-terminal can be opened here (a container or a chroot
// without /dev/pts); empty when one can.
std::string no_terminal_reason() {
  int terminal = -1;
  int program_side = -1;
  if (::openpty(&terminal, &program_side, nullptr, nullptr, nullptr) != 0)
    return std::string("no pseudo-terminal can be opened (openpty: ") + std::strerror(errno) +
           "; is /dev/pts mounted?)";
  ::close(terminal);
  ::close(program_side);
  return {};
}

// Runs zudezuv with `args` and the locale variables `locale` (NAME=VALUE,
// none other set), its standard output a pseudo-terminal (raw, so that the
// terminal adds no CR of its own), and returns what it wrote there.
std::string run_on_terminal(const std::vector<std::string>& args,
                            const std::vector<std::string>& locale) {
  int terminal = -1;
  int program_side = -1;
  if (::openpty(&terminal, &program_side, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  termios mode{};
  ::tcgetattr(program_side, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(program_side, TCSANOW, &mode);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(terminal);
    ::dup2(program_side, STDOUT_FILENO);
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
      ::unsetenv(variable);
    for (const std::string& setting : locale)
      ::putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv = {const_cast<char*>(ZUDEZUV_BINARY)};
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(ZUDEZUV_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(program_side);
  std::string out;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(terminal, chunk, sizeof chunk);
    if (n > 0)
      out.append(chunk, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR)
      break; // EIO once the program has closed its side
  }
  ::close(terminal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return out;
}

// Without an option the output is UTF-8 only on a terminal whose locale is
// UTF-8; a terminal in another locale, and a pipe in any, get the exact
// bytes.
TEST(Utf8Output, TheDefaultFollowsTheOutput) {
  if (const std::string reason = no_terminal_reason(); !reason.empty())
    GTEST_SKIP() << reason;
  const JapaneseDataSets data;
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{}, data.command("/TA")}) {
    const std::string exact = run_zudezuv(command).out;
    EXPECT_TRUE(run_on_terminal(command, {"LC_ALL=C.UTF-8"}) == fixture::utf8_form_of(exact));
    EXPECT_TRUE(run_on_terminal(command, {"LC_ALL=C"}) == exact);
    std::vector<std::string> with_option = {"--exact"};
    with_option.insert(with_option.end(), command.begin(), command.end());
    EXPECT_TRUE(run_on_terminal(with_option, {"LC_ALL=C.UTF-8"}) == exact);
    with_option.front() = "--utf-8";
    EXPECT_TRUE(run_on_terminal(with_option, {"LC_ALL=C"}) == fixture::utf8_form_of(exact));
  }
  ::setenv("LC_ALL", "C.UTF-8", 1);
  const ToolRun piped = run_zudezuv({});
  ::unsetenv("LC_ALL");
  EXPECT_NE(piped.out.find("\r\n"), std::string::npos);
  EXPECT_TRUE(piped.out == run_zudezuv({"--exact"}).out);
}

// A locale that is named but not installed still says by its name whether
// the terminal is UTF-8: the first of LC_ALL, LC_CTYPE and LANG that is set
// decides, as the C library would take it.
TEST(Utf8Output, ALocaleNotInstalledIsTakenByItsName) {
  if (const std::string reason = no_terminal_reason(); !reason.empty())
    GTEST_SKIP() << reason;
  const std::string exact = run_zudezuv({}).out;
  const std::string utf8 = fixture::utf8_form_of(exact);
  const struct {
    std::vector<std::string> locale;
    bool utf8;
  } cases[] = {
      {{"LANG=xx_NOWHERE.UTF-8"}, true},
      {{"LC_CTYPE=xx_NOWHERE.utf8"}, true},
      {{"LC_ALL=xx_NOWHERE.UTF-8", "LANG=C"}, true},
      {{"LC_ALL=xx_NOWHERE.ISO-8859-1", "LANG=C.UTF-8"}, false},
      {{"LC_ALL=", "LC_CTYPE=xx_NOWHERE.UTF-8", "LANG=xx_NOWHERE.eucJP"}, true},
      {{"LC_CTYPE=xx_NOWHERE.eucJP", "LANG=xx_NOWHERE.UTF-8"}, false},
      {{"LANG=xx_NOWHERE"}, false},
      // An installed locale that is set decides, whatever a later one says.
      {{"LC_ALL=C", "LANG=xx_NOWHERE.UTF-8"}, false},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(run_on_terminal({}, c.locale) == (c.utf8 ? utf8 : exact))
        << testing::PrintToString(c.locale);
}

} // namespace
} // namespace zudezuv::e2e
