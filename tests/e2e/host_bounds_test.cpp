// zudezuv-host reads nothing outside the host and writes nothing inside it:
// links that lead out of the host at each place a file or directory is
// found, OUT spelt every way that lands inside the host, options a verb does
// not take, a read error under each verb, and an interrupted site whose
// search index is being made.
#include "e2e/run_tool.h"
#include "fixture/fixture.h"
#include "fixture/host_fixture.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

ToolRun run_host(const std::vector<std::string>& args, const RunOptions& options = {}) {
  return run_program(ZUDEZUV_HOST_BINARY, args, options);
}

// Every file below `dir`, with its bytes, as one text.
std::string everything_below(const fs::path& dir) {
  std::string all;
  for (const auto& [name, bytes] : fixture::read_tree(dir))
    all += name + "\n" + bytes + "\n";
  return all;
}

// Whether process `pid` runs: it is there and no zombie (one whose parent
// has gone may wait a while for its new one to reap it).
bool running(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t state = stat.rfind(')');
  return state != std::string::npos && state + 2 < stat.size() && stat[state + 2] != 'Z';
}

// The fixture host, and beside it a secret that no verb may read.
struct HostBeside {
  fixture::TempDir work;
  fs::path root = work.path / "host";
  fs::path secret = work.path / "secret";
  static constexpr std::string_view secret_text = "SECRET-TEXT-OUTSIDE";

  HostBeside() {
    fixture::write_fixture_host(root);
    for (const char* name : {"secret/FILER.IDX", "secret/passwd", "secret/R5.IDX"})
      work.write(name, secret_text);
  }
};

// A link at each place the discovery or a walk finds a file or directory,
// leading out of the host: never read, named on standard error as such,
// status 3, and nothing of it in a list, an export or a site.
TEST(HostBounds, NoLinkOutOfTheHostIsFollowed) {
  const struct {
    const char* link;       // below the host's root
    const char* target;     // below the secret directory
    const char* named;      // what standard error names, below the root
    bool only_site = false; // a file that only the site reads
  } cases[] = {
      {"BBS/GENERAL.MSG", "passwd", "BBS/GENERAL.MSG"},
      {"OTHERS/ALIAS.BBS", "passwd", "OTHERS/ALIAS.BBS"},
      {"BBS/LEAK.BAS", "passwd", "BBS/LEAK.BAS"},
      {"FILER/LEAK", "", "FILER/LEAK/"},
      {"FILER/SAMPLE/A.LZH", "passwd", "FILER/SAMPLE/A.LZH", true}, // an entry's file
      {"TALK/R5.IDX", "R5.IDX", "TALK/R5.IDX"},
      {"OTHERS", "", "OTHERS/"},
  };
  for (const auto& c : cases) {
    HostBeside host;
    const fs::path link = host.root / c.link;
    fs::remove_all(link);
    fs::create_directories(link.parent_path());
    fs::create_symlink(host.secret / c.target, link);
    for (const char* verb : {"list", "export", "site"}) {
      std::vector<std::string> args = {verb, "-q", host.root.string() + "/"};
      if (std::string_view(verb) != "list")
        args.push_back((host.work.path / verb).string());
      const ToolRun run = run_host(args);
      const std::string context = std::string(verb) + " " + c.link;
      if (!c.only_site || std::string_view(verb) == "site") {
        EXPECT_EQ(run.status, 3) << context << "\n" << run.err;
        EXPECT_NE(
            run.err.find(host.root.string() + "/" + c.named + ": link leads outside the host"),
            std::string::npos)
            << context << "\n"
            << run.err;
      }
      std::string written = run.out;
      if (std::string_view(verb) != "list")
        written += everything_below(host.work.path / verb);
      EXPECT_EQ(written.find(HostBeside::secret_text), std::string::npos) << context;
    }
  }
}

// A link that stays inside the host is read as the file it leads to.
TEST(HostBounds, ALinkInsideTheHostWorksAsAFile) {
  HostBeside host;
  fs::rename(host.root / "BBS" / "GENERAL.MSG", host.root / "GENERAL.MSG");
  fs::create_symlink("../GENERAL.MSG", host.root / "BBS" / "GENERAL.MSG");
  fs::create_symlink(host.root / "FILER" / "SAMPLE", host.root / "FILER" / "AGAIN");
  const ToolRun run = run_host({"list", "--json", host.root.string() + "/"});
  EXPECT_EQ(run.err.find("link"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("\"title\":\"総合掲示板\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"name\":\"AGAIN\""), std::string::npos) << run.out;
}

// OUT is refused inside the host however it is spelt: relative, with "."
// and "..", absolute, through a link, or inside a directory named for it.
TEST(HostBounds, OutInsideTheHostIsRefusedHoweverItIsSpelt) {
  HostBeside host;
  fs::create_directories(host.work.path / "elsewhere");
  fs::create_symlink(host.root, host.work.path / "into-host");
  const std::string root = host.root.string();
  const struct {
    std::vector<std::string> words; // after the verb; run in the host's root
  } cases[] = {
      {{".", "SITE"}},
      {{".", "./SITE"}},
      {{"../host/", "SITE"}},
      {{".", "BBS/SITE"}},
      {{"./", root + "/SITE"}},
      {{".", host.work.dir() + "into-host/SITE"}},
      {{".", "../into-host/TALK/"}},
      {{"--filer", host.work.dir() + "elsewhere/", ".", host.work.dir() + "elsewhere/OUTX"}},
  };
  RunOptions in_root{.cwd = root};
  for (const auto& c : cases) {
    for (const char* verb : {"export", "site"}) {
      std::vector<std::string> args = {verb, "-q"};
      args.insert(args.end(), c.words.begin(), c.words.end());
      const ToolRun run = run_host(args, in_root);
      EXPECT_EQ(run.status, 2) << verb << " " << c.words.back() << "\n" << run.err;
      EXPECT_NE(run.err.find("lies inside the host's"), std::string::npos) << run.err;
    }
  }
  // Nothing was made, in the host or beside it.
  EXPECT_FALSE(fs::exists(host.root / "SITE"));
  EXPECT_TRUE(fs::is_empty(host.work.path / "elsewhere"));
  // Beside the host is where OUT goes.
  EXPECT_EQ(run_host({"export", "-q", ".", "../OUT"}, in_root).status, 3);
  EXPECT_TRUE(fs::exists(host.work.path / "OUT" / "manifest.json"));
}

TEST(HostBounds, AVerbRefusesAnOptionItDoesNotTake) {
  HostBeside host;
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"export", "--json", "h/", "o/"},
       "zudezuv-host: export takes no option '--json' (only list does)"},
      {{"list", "--search", "h/"},
       "zudezuv-host: list takes no option '--search' (only site does)"},
      {{"export", "h/", "o/", "--pagefind", "x"},
       "zudezuv-host: export takes no option '--pagefind' (only site does)"},
  };
  for (const auto& c : cases) {
    const ToolRun run = run_host(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err + " (try 'zudezuv-host --help')\n");
  }
}

// A read that fails part way gives status 3 and one line under every verb.
TEST(HostBounds, AReadErrorGivesStatusThreeUnderEveryVerb) {
  HostBeside host;
  const std::string cmp = host.root.string() + "/BBS/GENERAL.CMP";
  const RunOptions failing{.env = {"LD_PRELOAD=" ZUDEZUV_READ_FAULTS,
                                   "ASAN_OPTIONS=verify_asan_link_order=0",
                                   "ZUDEZUV_FAULT_READ_FILE=" + cmp, "ZUDEZUV_FAULT_READ_AT=3"}};
  for (const char* verb : {"list", "export", "site"}) {
    std::vector<std::string> args = {verb, "-q", host.root.string()};
    if (std::string_view(verb) != "list")
      args.push_back((host.work.path / verb).string());
    const ToolRun run = run_host(args, failing);
    EXPECT_EQ(run.status, 3) << verb;
    EXPECT_NE(run.err.find(cmp + ": read error: Input/output error\n"), std::string::npos)
        << verb << "\n"
        << run.err;
  }
  // The site says so on the board's own index, and on the front page.
  const std::string board = fixture::read_file(host.work.path / "site/notes/GENERAL/index.html");
  EXPECT_NE(board.find("読めなかったファイル"), std::string::npos);
  EXPECT_NE(board.find("GENERAL.CMP</code>: Input/output error"), std::string::npos);
  const std::string front = fixture::read_file(host.work.path / "site/index.html");
  EXPECT_NE(front.find("一部のファイルを読めません"), std::string::npos);
}

// SIGTERM while Pagefind indexes the site: Pagefind and its own child are
// ended, nothing is left of the site, and the status and message say so.
TEST(HostBounds, AnInterruptedSearchIndexLeavesNoChildAndNoSite) {
  HostBeside host;
  const std::string pids = host.work.dir() + "pids";
  const std::string pagefind =
      host.work.write("slow-pagefind", "#!/bin/sh\nsleep 60 &\necho $$ $! > '" + pids +
                                           ".new'\n"
                                           "mv '" +
                                           pids + ".new' '" + pids + "'\nwait\n");
  fs::permissions(pagefind, fs::perms::owner_all);
  const std::string script = std::string("'") + ZUDEZUV_HOST_BINARY + "' site -q --pagefind '" +
                             pagefind + "' host/ OUT & pid=$!\n" + "until [ -e '" + pids +
                             "' ]; do sleep 0.01; done\n" + "kill -TERM $pid; wait $pid; echo $?\n";
  const ToolRun run = run_program("/bin/sh", {"-c", script}, {.cwd = host.work.path.string()});
  EXPECT_EQ(run.out, "143\n");
  EXPECT_NE(run.err.find("zudezuv-host: site interrupted by SIGTERM; no site was written\n"),
            std::string::npos)
      << run.err;
  std::istringstream started(fixture::read_file(pids));
  int shell = 0, sleeper = 0;
  started >> shell >> sleeper;
  ASSERT_GT(sleeper, 0);
  EXPECT_FALSE(running(shell)) << "Pagefind is still running";
  EXPECT_FALSE(running(sleeper)) << "Pagefind's child is still running";
  for (const auto& entry : fs::directory_iterator(host.work.path))
    EXPECT_TRUE(entry.path().filename() != "OUT" &&
                !entry.path().filename().string().starts_with(".OUT"))
        << entry.path();
}

} // namespace
} // namespace zudezuv::e2e
