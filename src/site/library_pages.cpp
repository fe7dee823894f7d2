#include "site/library_pages.h"

#include "library/library_walk.h"
#include "site/html_text.h"
#include "site/set_pages.h"

#include <dirent.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace zudezuv::site {

std::string site_file_name(std::string_view raw) {
  const bool dots = raw == "." || raw == "..";
  bool plain = !raw.empty() && !dots && raw.size() <= 200;
  for (const char ch : raw) {
    const auto c = static_cast<unsigned char>(ch);
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-'))
      plain = false;
  }
  if (plain)
    return std::string(raw);
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string name;
  for (const char ch : raw) {
    const auto c = static_cast<unsigned char>(ch);
    if (!dots && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '-')) {
      name += ch;
    } else {
      name += '%';
      name += hex[c >> 4];
      name += hex[c & 0xF];
    }
  }
  return name.empty() ? "%" : name;
}

namespace {

constexpr std::int64_t entries_per_page = 200;
constexpr std::string_view set_root = "../../";

std::string upper_ascii(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// The regular files of the library directory, by their names upper-cased
// in ASCII, so that an entry's file is found whatever its case.
struct DirectoryFiles {
  std::map<std::string, std::vector<std::string>> by_upper;

  // The file an entry names: the exact name, else the one name that is
  // equal without regard to case; none when two such names and no exact one.
  const std::string* find(std::string_view name) const {
    const auto found = by_upper.find(upper_ascii(name));
    if (found == by_upper.end())
      return nullptr;
    for (const std::string& candidate : found->second)
      if (candidate == name)
        return &candidate;
    return found->second.size() == 1 ? &found->second.front() : nullptr;
  }
};

// The library's directory below its tree's directory ("NAME/"), for a
// library found in a host; its files are read only inside the host.
std::string dir_in_tree(const DataPath& index_file) {
  return index_file.beneath.substr(0, index_file.beneath.rfind('/') + 1);
}

DirectoryFiles list_files(const DataSet& set) {
  DirectoryFiles files;
  const DataPath& index_file = set.files[library_file::index_file];
  if (index_file.tree != nullptr) {
    std::vector<TreeEntry> entries;
    read_tree_dir(*index_file.tree, index_file.tree_dir, dir_in_tree(index_file), entries);
    for (const TreeEntry& entry : entries) {
      if (entry.type == TreeEntry::Type::regular || entry.type == TreeEntry::Type::outside)
        files.by_upper[upper_ascii(entry.name)].push_back(entry.name);
    }
    return files;
  }
  for (const std::string& name : directory_names(set.dir)) {
    struct stat st;
    if (lstat((set.dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files.by_upper[upper_ascii(name)].push_back(name);
  }
  return files;
}

// The file `name` of the library, to be opened as its data files are.
DataPath library_file_path(const DataSet& set, const std::string& name) {
  DataPath file{set.dir + name};
  const DataPath& index_file = set.files[library_file::index_file];
  if (index_file.tree != nullptr) {
    file.tree = index_file.tree;
    file.tree_dir = index_file.tree_dir;
    file.beneath = dir_in_tree(index_file) + name;
    file.found = file.path;
  }
  return file;
}

struct LibraryPrinter : SetPages {
  LibraryPrinter(int dir_fd_, Cp932Table& table_, const SiteSet& set_, SiteErrors& errors_)
      : SetPages(dir_fd_, table_, set_, errors_), files(list_files(set)) {}

  DirectoryFiles files;
  std::map<std::string, std::int64_t> copied; // file name in the library: bytes copied, or -1
  std::vector<FileFacts> unread_files;        // entries' files that could not be read
  SiteFile page;
  std::int64_t page_number = 0;
  std::int64_t listed = 0;

  static constexpr LibraryHooks hooks{};

  static std::string entries_page(std::int64_t number) {
    return "entries-" + std::to_string(number) + ".html";
  }

  void data_set(const LibraryDataSet&) {}

  void begin_entries_page() {
    ++page_number;
    if (!open_page(page, entries_page(page_number), PageFrame{set_root, true},
                   {"ライブラリ", set.name}))
      return;
    put_set_line_open(page.out, "ライブラリ", "", set.name);
    put(page.out, "</p>\n");
    put(page.out, "<h1>");
    put_host_text(page.out, table, set.name, Place::content);
    put(page.out, " ");
    put_number(page.out, page_number);
    put(page.out, "</h1>\n");
  }

  void end_entries_page(bool more) {
    Output& out = page.out;
    put(out, "<nav class=\"pages\" aria-label=\"ページ\">");
    if (page_number > 1) {
      put_link_open(out, PageFrame{""}, {entries_page(page_number - 1)});
      put_link_close(out, "前のページ");
      put(out, " ");
    }
    put(out, "<a href=\"index.html\">ライブラリの目次</a>");
    if (more) {
      put(out, " ");
      put_link_open(out, PageFrame{""}, {entries_page(page_number + 1)});
      put_link_close(out, "次のページ");
    }
    put(out, "</nav>\n");
    close_page(page, PageFrame{set_root});
  }

  void put_field(Output& out, std::string_view label, std::string_view host) {
    put(out, "<dt>");
    put(out, label);
    put(out, "</dt><dd>");
    put_host_text(out, table, host, Place::content);
    put(out, "</dd>\n");
  }

  // The entry's file, copied beside the page once, linked with its size
  // checked against the entry's.
  void put_file(Output& out, const LibraryEntry& entry) {
    const std::string_view name = entry.filename.text();
    const std::string* found = files.find(name);
    put(out, "<dt>ファイル</dt><dd>");
    if (found == nullptr) {
      put(out, "ライブラリのディレクトリにありません");
      put(out, "</dd>\n");
      return;
    }
    const std::string safe = site_file_name(*found);
    auto [at, added] = copied.try_emplace(*found, -1);
    if (added) {
      const InputFile source = open_input(library_file_path(set, *found));
      at->second = copy_into_site(dir_fd, source, path("files/" + safe), errors);
      // A link out of the host and a read that failed are the data set's
      // failures; a file that is no regular file is only not copied.
      if (source.facts.reason == leads_outside_host_text || !source.facts.read_error.empty())
        unread_files.push_back(source.facts);
    }
    if (at->second < 0) {
      put(out, "読めません</dd>\n");
      return;
    }
    put_link_open(out, PageFrame{""}, {"files", safe});
    put_host_text(out, table, *found, Place::content);
    put(out, "</a> (");
    put_number(out, at->second);
    put(out, " バイト");
    if (static_cast<std::uint64_t>(at->second) != entry.file_size)
      put(out, "、<strong>索引の大きさと違います</strong>");
    put(out, ")</dd>\n");
  }

  void entry(const LibraryEntry& entry, const LibraryPlace& place, DescriptionStore& store) {
    const std::int64_t record_number = place.record_number;
    if (listed % entries_per_page == 0) {
      if (page.fd >= 0)
        end_entries_page(true);
      begin_entries_page();
    }
    ++listed;
    ++summary.items;
    summary.bytes += entry.file_size;
    take_date(summary.dates, entry.date);
    if (page.fd < 0)
      return;
    Output& out = page.out;
    put(out, "<article class=\"entry\" id=\"e");
    put_number(out, record_number);
    put(out, "\">\n<h2><a href=\"#e");
    put_number(out, record_number);
    put(out, "\">");
    put_number(out, entry.number);
    put(out, "</a> ");
    put_host_text(out, table, entry.filename.text(), Place::content);
    put(out, "</h2>\n<dl class=\"heading\">\n");
    put_field(out, "種類", std::string_view(&entry.type, 1));
    put(out, "<dt>投稿者</dt><dd>");
    put_host_text(out, table, entry.author_id.text(), Place::content);
    put(out, " (");
    put_host_text(out, table, entry.author_name.text(), Place::content);
    put(out, ")</dd>\n<dt>日付</dt><dd data-pagefind-meta=\"date\">");
    put_date(out, entry.date);
    put(out, "</dd>\n<dt>スタンプ</dt><dd>");
    put_date(out, entry.stamp_date);
    put(out, " ");
    put_time(out, entry.stamp_time, true);
    put(out, "</dd>\n<dt>サイズ</dt><dd>");
    put_number(out, entry.file_size);
    put(out, " バイト</dd>\n<dt>アクセス</dt><dd>");
    put_number(out, entry.access);
    put(out, "</dd>\n");
    put_field(out, "分類", entry.kind.text());
    put_field(out, "説明", entry.desc.text());
    put_file(out, entry);
    put(out, "</dl>\n<div class=\"text\">");
    HostTextStream stream;
    read_library_description(store, entry, [&](std::span<const unsigned char> piece) {
      put_host_piece(out, table, stream, piece, Breaks::line_end);
      return !failed(out);
    });
    end_host_text(out, table, stream, Breaks::line_end);
    put(out, "</div>\n</article>\n");
  }

  void finish_library(const DataSetRun& run) {
    if (page.fd >= 0)
      end_entries_page(false);
    SiteFile index;
    if (errors.error != 0 ||
        !open_page(index, "index.html", PageFrame{set_root}, {"ライブラリ", set.name}))
      return;
    Output& out = index.out;
    put(out, "<h1>");
    put_host_text(out, table, set.name, Place::content);
    put(out, "</h1>\n<p>登録 ");
    put_number(out, summary.items);
    put(out, " 件、");
    put_number(out, static_cast<std::int64_t>(summary.bytes));
    put(out, " バイト</p>\n<ul>\n");
    for (std::int64_t p = 1; p <= page_number; ++p) {
      put(out, "<li>");
      put_link_open(out, PageFrame{""}, {entries_page(p)});
      put(out, "登録 ");
      put_number(out, (p - 1) * entries_per_page + 1);
      put(out, "–");
      put_number(out, std::min(p * entries_per_page, listed));
      put(out, "</a></li>\n");
    }
    put(out, "</ul>\n");
    put_unread_notice(out, run);
    close_page(index, PageFrame{set_root});
  }
};

} // namespace

SetSummary write_library_pages(int dir_fd, Cp932Table& table, const SiteSet& set,
                               SiteErrors& errors, DataSetRun& run) {
  std::unique_ptr<LibraryPrinter> printer(new LibraryPrinter(dir_fd, table, set, errors));
  run = walk_library(*set.data, Descriptions::read, *printer);
  run.other_files = std::move(printer->unread_files);
  printer->finish_library(run);
  return printer->summary;
}

} // namespace zudezuv::site
