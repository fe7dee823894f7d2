// zudezuv-host site on the fixture host: where its pages go, that they link
// only to one another, that they are the same for any number of jobs, and
// its statuses.
#include "e2e/run_tool.h"
#include "fixture/fixture.h"
#include "fixture/host_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zudezuv::e2e {
namespace {

namespace fs = std::filesystem;

// The options let a test change the program's surroundings, such as its PATH; by default nothing
// is changed.
ToolRun run_host(const std::vector<std::string>& args, const RunOptions& options = {}) {
  return run_program(ZUDEZUV_HOST_BINARY, args, options);
}

// A link's path as the browser takes it: each %HH read back as its byte.
std::string url_decoded(const std::string& href) {
  std::string path;
  for (std::size_t i = 0; i < href.size(); ++i) {
    // The bound makes sure that two characters follow the percent sign; a cut-off "%2" is kept as
    // text. Digits that are not hexadecimal make std::stoi throw and so fail the test.
    if (href[i] == '%' && i + 2 < href.size()) {
      path += static_cast<char>(std::stoi(href.substr(i + 1, 2), nullptr, 16));
      // Skips the two digits, so a decoded byte is not read again: "a%2525b" becomes "a%25b", not
      // "a%b".
      i += 2;
    } else {
      path += href[i];
    }
  }
  return path;
}

// Host and output have separate directories, since a site inside the host is refused. site() only
// builds a path, without a final slash, and creates nothing.
struct FixtureSite {
  fixture::TempDir root, out;
  FixtureSite() { fixture::write_fixture_host(root.path); }
  std::string site(std::string_view name = "site") const { return (out.path / name).string(); }
};

TEST(HostSite, EveryDataSetBelowItsEscapedNameAndEveryLinkResolves) {
  FixtureSite host;
  const ToolRun run = run_host({"site", "-q", host.root.dir(), host.site()});
  // chat has no title file and room 07 no user file: named, and the rest made.
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_NE(run.err.find("chat.MSG"), std::string::npos);
  const auto pages = fixture::read_tree(host.site());
  for (const char* page :
       {"index.html", "style.css", "people/index.html", "notes/%2E%2E/index.html",
        "notes/GENERAL/t/0/0.html", "notes/a%25b%20c/index.html", "notes/chat/index.html",
        "library/SAMPLE/index.html", "library/tools/index.html", "talk/07/index.html",
        "talk/7/index.html"})
    EXPECT_TRUE(pages.contains(page)) << page;
  // Without --search, no search page.
  EXPECT_FALSE(pages.contains("search.html"));
  // Nothing beside OUT: the temporary directory is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(host.out.path), fs::directory_iterator()), 1);

  const std::regex href("href=\"([^\"#]*)(#[^\"]*)?\"");
  std::size_t links = 0;
  for (const auto& [name, bytes] : pages) {
    if (!name.ends_with(".html"))
      continue;
    for (auto m = std::sregex_iterator(bytes.begin(), bytes.end(), href);
         m != std::sregex_iterator(); ++m) {
      const std::string target = (*m)[1].str();
      // The search index's files come with --search only.
      if (target.empty() || target.starts_with("pagefind/"))
        continue;
      ++links;
      EXPECT_EQ(target.find(':'), std::string::npos) << name << ": " << target;
      const fs::path resolved =
          (fs::path(host.site()) / fs::path(name).parent_path() / url_decoded(target))
              .lexically_normal();
      EXPECT_TRUE(fs::is_regular_file(resolved)) << name << " links to " << target;
      EXPECT_TRUE(resolved.string().starts_with(host.site() + "/")) << target;
    }
  }
  EXPECT_GT(links, 50u);
}

TEST(HostSite, SameBytesForAnyNumberOfJobs) {
  FixtureSite host;
  EXPECT_EQ(run_host({"site", "-j", "1", host.root.dir(), host.site("one")}).status, 3);
  EXPECT_EQ(run_host({"site", "-j", "8", host.root.dir(), host.site("eight")}).status, 3);
  // Compares file names and contents, so a page may hold neither the output's name nor anything
  // that changes from run to run.
  EXPECT_EQ(fixture::read_tree(host.site("one")), fixture::read_tree(host.site("eight")));
}

TEST(HostSite, SearchWithoutPagefindSaysHowToInstallItAndStillMakesTheSite) {
  FixtureSite host;
  // The PATH is replaced so that pagefind is not found even on a machine that has it. Status 1 is
  // expected although the incomplete host alone would give 3.
  const ToolRun missing = run_host({"site", "--search", host.root.dir(), host.site("a")},
                                   {.env = {"PATH=/nonexistent"}});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("npm install -g pagefind"), std::string::npos) << missing.err;
  EXPECT_TRUE(fs::is_regular_file(host.site("a") + "/index.html"));

  // /bin/false starts but always fails, which covers a tool that is present and breaks. Here
  // --pagefind is given without --search and the index is still tried.
  const ToolRun failing =
      run_host({"site", "--pagefind", "/bin/false", host.root.dir(), host.site("b")});
  EXPECT_EQ(failing.status, 1);
  EXPECT_NE(failing.err.find("could not make the search index"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(host.site("b") + "/index.html"));
}

// With --with-export the site holds the export, file for file what
// `zudezuv-host export` writes, and each data set's page links its own file
// and the manifest.
TEST(HostSite, WithItsExportEachDataSetLinksItsFileAndTheManifest) {
  FixtureSite host;
  EXPECT_EQ(run_host({"site", "-q", "--with-export", host.root.dir(), host.site()}).status, 3);
  EXPECT_EQ(run_host({"export", "-q", host.root.dir(), host.site("export")}).status, 3);
  EXPECT_EQ(fixture::read_tree(host.site() + "/data"), fixture::read_tree(host.site("export")));
  for (const char* page :
       {"notes/GENERAL/index.html", "library/SAMPLE/index.html", "talk/07/index.html"}) {
    const std::string html = fixture::read_file(host.site() + "/" + page);
    EXPECT_NE(html.find("href=\"../../data/manifest.json\""), std::string::npos) << page;
  }
  EXPECT_NE(fixture::read_file(host.site() + "/notes/GENERAL/index.html")
                .find("href=\"../../data/notes/GENERAL.jsonl\""),
            std::string::npos);
  // Without it, no link to an export that is not there.
  EXPECT_EQ(run_host({"site", "-q", host.root.dir(), host.site("plain")}).status, 3);
  EXPECT_EQ(fixture::read_file(host.site("plain") + "/notes/GENERAL/index.html").find("data/"),
            std::string::npos);
}

TEST(HostSite, RefusesAnOutputThatHoldsFilesOrLiesInTheHost) {
  FixtureSite host;
  fs::create_directory(host.out.path / "full");
  fixture::write_file(host.out.path / "full" / "x", "x");
  EXPECT_EQ(run_host({"site", host.root.dir(), host.site("full")}).status, 2);
  // A refusal must leave the directory as it was, with its one file and no page added.
  EXPECT_EQ(fixture::read_tree(host.site("full")).size(), 1u);
  EXPECT_EQ(run_host({"site", host.root.dir(), host.root.dir() + "inside"}).status, 2);
  // The output must be refused before it is created, or the host itself would be changed.
  EXPECT_FALSE(fs::exists(host.root.path / "inside"));
}

} // namespace
} // namespace zudezuv::e2e
