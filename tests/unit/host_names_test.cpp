// The names zudezuv-host makes of names from a host: output file names,
// which must stay inside their directory and give the name back, and the
// zudezuv command lines of its rows, which must give the words back.
#include "host/safe_name.h"
#include "host/sha256.h"
#include "host/shell_command.h"

#include <gtest/gtest.h>
#include <string>

namespace zudezuv::host {
namespace {

TEST(SafeName, PlainNamesStayAndOthersAreEscapedReversibly) {
  const struct {
    std::string raw;
    std::string safe;
  } cases[] = {
      {"GENERAL", "GENERAL"},
      {"a-b_c.1", "a-b_c.1"},
      {"07", "07"},
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"...", "..."},
      {"../x", "..%2Fx"},
      {"a/b", "a%2Fb"},
      {"a%b c", "a%25b%20c"},
      {"%2E", "%252E"},
      {std::string("\x82\xa0\0z", 4), "%82%A0%00z"},
      {"", "%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(safe_name(c.raw), c.safe) << c.raw;
    EXPECT_EQ(unescape_name(c.safe), c.raw) << c.safe;
  }
  EXPECT_EQ(unescape_name("a%2fb"), std::nullopt); // only safe_name's own form
  EXPECT_EQ(unescape_name("a b"), std::nullopt);
  EXPECT_EQ(unescape_name("%2"), std::nullopt);
}

TEST(SafeName, LongNamesAreCutWithADigestAndStayDistinct) {
  const std::string plain(max_plain, 'x');
  EXPECT_EQ(safe_name(plain), plain);
  const std::string longer = plain + "y";
  const std::string cut = safe_name(longer);
  EXPECT_EQ(cut.size(), max_plain);
  EXPECT_EQ(cut, std::string(max_plain - 17, 'x') + "~" + sha256_hex(longer).substr(0, 16));
  EXPECT_NE(safe_name(plain + "z"), cut);
  EXPECT_EQ(unescape_name(cut), std::nullopt);
  // A cut never splits a %HH: 255 bytes that each need one.
  const std::string escaped = safe_name(std::string(255, '/'));
  EXPECT_LE(escaped.size(), max_plain);
  const std::size_t tilde = escaped.find('~');
  ASSERT_NE(tilde, std::string::npos);
  EXPECT_EQ(tilde % 3, 0u) << escaped;
}

TEST(ShellCommand, GivesTheWordsBackToAShell) {
  const struct {
    std::vector<std::string> words;
    std::string line;
  } cases[] = {
      {{"/BA", "GENERAL", "host/BBS/", "host/OTHERS/"},
       "zudezuv /BA GENERAL host/BBS/ host/OTHERS/"},
      {{"/TA", "07", "my host/TALK/"}, "zudezuv /TA 07 'my host/TALK/'"},
      {{"/FA", "it's/"}, "zudezuv /FA 'it'\\''s/'"},
      {{"/TA", "\x82\xa0", "T/"}, "zudezuv /TA $'\\x82\\xa0' T/"},
      {{"/TA", "a'\\\n", "T/"}, "zudezuv /TA $'a\\'\\\\\\x0a' T/"},
      {{"/TA", "", "T/"}, "zudezuv /TA '' T/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell_command("zudezuv", c.words), c.line);
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
} // namespace zudezuv::host
