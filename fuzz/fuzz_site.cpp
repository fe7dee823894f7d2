// Fuzzes the site's pages. The input holds every file of a note file set,
// a library and a talk room (each possibly absent), then the name and the
// bytes of one more file in the library's directory, which an entry may
// name; the pages of all three are written into a directory of their own.
// Every page must be valid UTF-8 and read by a strict tokenizer as only the
// elements and attributes the pages are made of, with text and attribute
// values that hold no markup; every link must lead to a file of the site;
// and nothing may be written anywhere but inside the site's directory.
#include "fuzz_support.h"
#include "kinds/format_table.h"
#include "site/site.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace zudezuv;
using fuzz::require;
namespace fs = std::filesystem;

enum Slice {
  bas,
  idx,
  cmp,
  msg,
  alias,
  filer_idx,
  filer_cmp,
  line_file,
  user_file,
  file_name,
  file_bytes,
  slice_count
};

const std::vector<std::string> names = {"n.BAS",         "n.IDX",       "n.CMP",
                                        "n.MSG",         "ALIAS.BBS",   "lib/FILER.IDX",
                                        "lib/FILER.CMP", "talk/R1.IDX", "talk/R1.USR"};

const std::set<std::string_view> elements = {
    "html", "head",   "meta",    "title", "link", "body",   "header", "main",  "footer",
    "a",    "nav",    "p",       "h1",    "h2",   "table",  "thead",  "tbody", "tr",
    "th",   "td",     "article", "dl",    "dt",   "dd",     "div",    "span",  "ul",
    "li",   "strong", "code",    "ol",    "h3",   "section"};
const std::set<std::string_view> attributes = {"lang",
                                               "charset",
                                               "name",
                                               "content",
                                               "http-equiv",
                                               "rel",
                                               "href",
                                               "class",
                                               "id",
                                               "title",
                                               "scope",
                                               "aria-label",
                                               "data-pagefind-body",
                                               "data-pagefind-meta",
                                               "data-label",
                                               "aria-current",
                                               "aria-hidden",
                                               "hidden"};
const std::set<std::string_view> references = {"&lt;", "&gt;", "&amp;", "&quot;", "&#39;"};

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    if (n == 0 || i + n > s.size())
      return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
        return false;
    i += n;
  }
  return true;
}

// Text between tags or inside an attribute value: no markup byte but the
// five references.
void check_text(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    require(text[i] != '<' && text[i] != '>' && text[i] != '"', "a markup byte in a text");
    if (text[i] == '&') {
      const std::size_t end = text.find(';', i);
      require(end != std::string_view::npos && references.contains(text.substr(i, end - i + 1)),
              "a character reference the pages do not make");
      i = end;
    }
  }
}

// A relative link must lead to a file of the site; a fragment-only link to
// an anchor is left to the browser test.
void check_link(const fs::path& site, const fs::path& page, std::string_view href) {
  require(href.find(':') == std::string_view::npos && !href.starts_with("/"),
          "a link that is not relative");
  std::string path(href.substr(0, href.find('#')));
  if (path.empty())
    return;
  std::string decoded;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size()) {
      decoded += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += path[i];
    }
  }
  const fs::path target = fs::weakly_canonical(page.parent_path() / decoded);
  require(target.string().starts_with(fs::canonical(site).string() + "/"),
          "a link that leads outside the site");
  if (!fs::is_regular_file(target))
    std::fprintf(stderr, "%s links %s\n", page.c_str(), std::string(href).c_str());
  require(fs::is_regular_file(target), "a link to a file that is not there");
}

void check_page(const fs::path& site, const fs::path& page, std::string_view html) {
  require(valid_utf8(html), "a page that is not UTF-8");
  constexpr std::string_view doctype = "<!DOCTYPE html>\n";
  require(html.starts_with(doctype), "a page without its doctype");
  std::size_t at = doctype.size();
  while (at < html.size()) {
    const std::size_t open = html.find('<', at);
    check_text(
        html.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at));
    if (open == std::string_view::npos)
      break;
    std::size_t i = open + 1;
    if (i < html.size() && html[i] == '/')
      ++i;
    const std::size_t name_end = html.find_first_of(" >", i);
    require(name_end != std::string_view::npos, "a tag that does not end");
    require(elements.contains(html.substr(i, name_end - i)), "an element the pages do not make");
    i = name_end;
    while (html[i] == ' ') {
      const std::size_t attr_end = html.find_first_of("= >", i + 1);
      require(attr_end != std::string_view::npos, "an attribute that does not end");
      const std::string_view attr = html.substr(i + 1, attr_end - i - 1);
      require(attributes.contains(attr), "an attribute the pages do not make");
      i = attr_end;
      if (html[i] == '=') {
        require(html[i + 1] == '"', "an attribute value without quotes");
        const std::size_t value_end = html.find('"', i + 2);
        require(value_end != std::string_view::npos, "an attribute value that does not end");
        const std::string_view value = html.substr(i + 2, value_end - i - 2);
        check_text(value);
        if (attr == "href")
          check_link(site, page, value);
        i = value_end + 1;
      }
    }
    require(html[i] == '>', "a tag that does not end with >");
    at = i + 1;
  }
}

std::set<std::string> entries_of(const fs::path& dir) {
  std::set<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    found.insert(e.path().string());
  return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Cp932Table& table = *[] {
    auto* t = new Cp932Table;
    site::open_site_table(*t);
    return t;
  }();
  const auto slices = fuzz::split_slices(data, size, slice_count);
  const fs::path root = fuzz::private_dir();
  fs::remove_all(root / "lib");
  fs::remove_all(root / "site");
  fs::create_directories(root / "lib");
  fs::create_directories(root / "talk");
  fs::create_directories(root / "site");
  fuzz::place_files(names, slices);
  // One more file in the library's directory, under a name of the input's
  // own when the file system can hold it.
  if (slices[file_name] && !slices[file_name]->empty() && slices[file_name]->size() < 200 &&
      slices[file_name]->find('/') == std::string_view::npos &&
      slices[file_name]->find('\0') == std::string_view::npos && *slices[file_name] != "." &&
      *slices[file_name] != "..") {
    std::ofstream file(root / "lib" / std::string(*slices[file_name]), std::ios::binary);
    const std::string_view bytes = slices[file_bytes].value_or("");
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::set<std::string> before = entries_of(root);

  const std::string dir = root.string() + "/";
  const DataSet data_sets[] = {make_data_set(DataSetKind::notes, "n", dir, dir),
                               make_data_set(DataSetKind::library, "lib", dir + "lib/"),
                               make_data_set(DataSetKind::talk, "1", dir + "talk/")};
  const std::vector<site::SiteSet> sets = {
      {&data_sets[0], "notes/n"}, {&data_sets[1], "library/lib"}, {&data_sets[2], "talk/1"}};
  const int fd = open((root / "site").c_str(), O_RDONLY | O_DIRECTORY);
  require(fd >= 0, "the site's directory opens");
  site::SiteErrors errors;
  // With the search's folded texts, and a host name that is not UTF-8.
  const site::SiteOptions options{"host \xff<name>", true, "", 0};
  site::PeopleIndex people;
  std::vector<site::SetSummary> summaries;
  for (const site::SiteSet& set : sets) {
    DataSetRun run;
    summaries.push_back(
        site::write_data_set_pages(fd, table, set, summaries.size(), options, people, errors, run));
  }
  site::write_front_page(fd, table, sets, summaries, options, people, errors);
  close(fd);
  require(errors.error == 0, "the pages are written");

  // Nothing new but inside the site.
  for (const std::string& path : entries_of(root))
    require(before.contains(path) || path.starts_with((root / "site").string() + "/"),
            "a file written outside the site");
  for (const auto& e : fs::recursive_directory_iterator(root / "site")) {
    require(!e.is_symlink(), "a symbolic link in the site");
    if (e.path().extension() != ".html" || e.path().filename() == "search.html")
      continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    check_page(root / "site", e.path(), bytes.str());
  }
  return 0;
}
