#include "site/library_pages.h"

#include "common/host_tree.h"
#include "library/library_walk.h"
#include "site/html_text.h"
#include "site/set_pages.h"
#include "site/site_paths.h"

#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace zudezuv::site {
namespace {

constexpr std::int64_t entries_per_page = 200;

std::string upper_ascii(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// What the library directory holds under a name: a regular file is copied;
// anything else is shown, with what it is, and not copied. In a host, a
// link counts as what it leads to inside the host, or as one that leads
// out of it; a library named alone has its links not followed.
enum class FileType { regular, directory, link, fifo, other, outside };

struct DirectoryFile {
  std::string name;
  FileType type;
  std::int64_t rank; // its place among the directory's names, which names its folder in the site
};

// The names of the library directory, by their names upper-cased in ASCII,
// so that an entry's file is found whatever its case.
struct DirectoryFiles {
  std::map<std::string, std::vector<DirectoryFile>> by_upper;

  // The file an entry names: the exact name, else the one name that is
  // equal without regard to case; none when two such names and no exact
  // one (`ambiguous` then says so).
  const DirectoryFile* find(std::string_view name, bool& ambiguous) const {
    ambiguous = false;
    const auto found = by_upper.find(upper_ascii(name));
    if (found == by_upper.end())
      return nullptr;
    for (const DirectoryFile& candidate : found->second)
      if (candidate.name == name)
        return &candidate;
    if (found->second.size() == 1)
      return &found->second.front();
    ambiguous = true;
    return nullptr;
  }
};

FileType type_of(mode_t mode) {
  if (S_ISREG(mode))
    return FileType::regular;
  if (S_ISDIR(mode))
    return FileType::directory;
  if (S_ISLNK(mode))
    return FileType::link;
  if (S_ISFIFO(mode))
    return FileType::fifo;
  return FileType::other;
}

// The library's directory below its tree's directory ("NAME/"), for a
// library found in a host; its files are read only inside the host.
std::string dir_in_tree(const DataPath& index_file) {
  return index_file.beneath.substr(0, index_file.beneath.rfind('/') + 1);
}

FileType type_of_entry(TreeEntry::Type type) {
  switch (type) {
  case TreeEntry::Type::regular:
    return FileType::regular;
  case TreeEntry::Type::directory:
    return FileType::directory;
  case TreeEntry::Type::outside:
    return FileType::outside;
  case TreeEntry::Type::other:
    break;
  }
  return FileType::other;
}

DirectoryFiles list_files(const DataSet& set) {
  DirectoryFiles files;
  const DataPath& index_file = set.files[library_file::index_file];
  if (index_file.tree != nullptr) {
    std::vector<TreeEntry> entries;
    read_tree_dir(*index_file.tree, index_file.tree_dir, dir_in_tree(index_file), entries);
    for (const TreeEntry& entry : entries)
      files.by_upper[upper_ascii(entry.name)].push_back({entry.name, type_of_entry(entry.type), 0});
  } else {
    for (const std::string& name : directory_names(set.dir)) {
      struct stat st;
      if (lstat((set.dir + name).c_str(), &st) == 0)
        files.by_upper[upper_ascii(name)].push_back({name, type_of(st.st_mode), 0});
    }
  }
  std::int64_t rank = 0;
  for (auto& [upper, names] : files.by_upper)
    for (DirectoryFile& file : names)
      file.rank = rank++;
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

// Why a file is not copied, in words.
std::string_view not_copied(FileType type) {
  switch (type) {
  case FileType::directory:
    return "ディレクトリなので写していません";
  case FileType::link:
    return "シンボリックリンクなので写していません（リンクはたどりません。ホストの外を指すことがあ"
           "るため）";
  case FileType::fifo:
    return "FIFO（名前付きパイプ）なので写していません";
  case FileType::outside:
    return "ホストの外を指すリンクなので写していません";
  case FileType::other:
  case FileType::regular:
    break;
  }
  return "通常のファイルではないので写していません";
}

struct LibraryPrinter : SetPages {
  LibraryPrinter(int dir_fd_, Cp932Table& table_, const SiteSet& set_, const SiteOptions& options_,
                 SiteErrors& errors_)
      : SetPages(dir_fd_, table_, set_, options_, errors_), files(list_files(set)) {}

  DirectoryFiles files;
  // A file of the library copied: the bytes copied, or -1 and the error.
  struct Copied {
    std::int64_t bytes = -1;
    bool outside = false; // a link that leads out of the host
    std::string why;      // why it was not read
  };
  std::map<std::string, Copied> copied;
  std::vector<FileFacts> unread_files; // entries' files that could not be read
  SiteFile page;
  std::int64_t page_number = 0;
  std::int64_t listed = 0;
  std::vector<PageRange> ranges;
  std::string plain;

  static constexpr LibraryHooks hooks{};

  void data_set(const LibraryDataSet&) {}

  void put_library_title(Output& out) {
    put(out, "ライブラリ ");
    put_host_title(out, set.name);
  }

  void begin_entries_page() {
    ++page_number;
    ranges.emplace_back();
    const std::int64_t first = (page_number - 1) * entries_per_page + 1;
    if (!open_page(page, entries_page(folder, page_number), [&](Output& out) {
          put(out, "登録 ");
          put_number(out, first);
          put(out, " 件目から — ");
          put_library_title(out);
        }))
      return;
    put_set_line_open(page, "ライブラリ", set.name, true);
    put(page.out, "</p>\n<div data-pagefind-body>\n<h1>登録 <span class=\"part\">");
    put_number(page.out, first);
    put(page.out, " 件目から（");
    put_number(page.out, page_number);
    put(page.out, " ページ）</span></h1>\n");
  }

  void end_entries_page(bool more) {
    put(page.out, "</div>\n");
    put_step_nav(page.out, frame(page), "ページ",
                 page_number > 1 ? entries_page(folder, page_number - 1) : std::string(),
                 {{path("index.html"), "ライブラリの目次"}},
                 more ? entries_page(folder, page_number + 1) : std::string());
    close_page(page);
  }

  void put_field(Output& out, std::string_view label, std::string_view host) {
    put(out, "<dt>");
    put(out, label);
    put(out, "</dt><dd>");
    put_host(out, host);
    put(out, "</dd>\n");
  }

  // The entry's file, copied into the site once and linked, with its size
  // checked against the entry's; or why it is not there.
  void put_file(Output& out, const LibraryEntry& entry) {
    const std::string_view name = entry.filename.text();
    bool ambiguous = false;
    const DirectoryFile* found = files.find(name, ambiguous);
    put(out, "<dt>ファイル</dt><dd>");
    if (found == nullptr) {
      put(out, ambiguous ? "大文字と小文字だけが違う名前がいくつもあり、どれか決められないので"
                           "写していません"
                         : "ライブラリのディレクトリにありません");
      put(out, "</dd>\n");
      return;
    }
    // A link out of the host is opened too, as a data file is, so that
    // its refusal is the data set's, said as its own files' are.
    if (found->type != FileType::regular && found->type != FileType::outside) {
      put_host(out, found->name);
      put(out, "：");
      put(out, not_copied(found->type));
      put(out, "</dd>\n");
      return;
    }
    const std::string target = library_file(folder, found->rank, site_file_name(found->name));
    auto [at, added] = copied.try_emplace(found->name);
    if (added) {
      const InputFile source = open_input(library_file_path(set, found->name));
      at->second.bytes = copy_into_site(dir_fd, source, target, errors);
      if (source.facts.reason == leads_outside_host_text || !source.facts.read_error.empty())
        unread_files.push_back(source.facts);
      at->second.outside = source.facts.reason == leads_outside_host_text;
      at->second.why =
          !source.facts.read_error.empty() ? source.facts.read_error : source.facts.reason;
    }
    if (at->second.bytes < 0) {
      put_host(out, found->name);
      if (at->second.outside) {
        put(out, "：");
        put(out, not_copied(FileType::outside));
      } else {
        put(out, "：読めないので写していません（");
        put_host(out, at->second.why);
        put(out, "）");
      }
      put(out, "</dd>\n");
      return;
    }
    put_link_open(out, frame(page), target);
    put_host(out, found->name);
    put(out, "</a> (");
    put_number(out, at->second.bytes);
    put(out, " バイト");
    if (static_cast<std::uint64_t>(at->second.bytes) != entry.file_size) {
      put(out, "、<strong>索引の大きさ ");
      put_number(out, entry.file_size);
      put(out, " バイトと違います</strong>");
    }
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
    ranges.back().take(entry.number, entry.date, entry.date);
    if (page.fd < 0)
      return;
    Output& out = page.out;
    const std::string anchor = entry_anchor(record_number);
    put(out, "<article class=\"entry\">\n<h2 id=\"");
    put(out, anchor);
    put(out, "\"><a class=\"num\" href=\"#");
    put(out, anchor);
    put(out, "\">登録番号 ");
    put_number(out, entry.number);
    put(out, "</a> ");
    put_host(out, entry.filename.text());
    put(out, " <span class=\"when\">");
    put_date(out, entry.date);
    put(out, "</span></h2>\n<dl class=\"heading\">\n");
    put_field(out, "種類", std::string_view(&entry.type, 1));
    put(out, "<dt>登録者</dt><dd>");
    put_host(out, entry.author_id.text());
    put(out, " (");
    put_host(out, entry.author_name.text());
    put(out, ")</dd>\n<dt>日付</dt><dd>");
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
    plain.clear();
    read_library_description(store, entry, [&](std::span<const unsigned char> piece) {
      put_host_piece(out, table, stream, piece, Breaks::line_end);
      if (options.search)
        append_utf8(plain, table, piece);
      return !failed(out);
    });
    end_host_text(out, table, stream, Breaks::line_end);
    put(out, "</div>\n");
    if (options.search) {
      const std::string_view desc = entry.desc.text();
      append_utf8(plain += '\n', table,
                  std::span(reinterpret_cast<const unsigned char*>(desc.data()), desc.size()));
      put_search_form(out, plain);
    }
    put(out, "</article>\n");
  }

  void finish_library(const DataSetRun& run) {
    if (page.fd >= 0)
      end_entries_page(false);
    SiteFile index;
    if (errors.error != 0 ||
        !open_page(index, path("index.html"), [&](Output& out) { put_library_title(out); }))
      return;
    Output& out = index.out;
    put(out, "<p class=\"set\">ライブラリ</p>\n<h1>");
    put_host(out, set.name);
    put(out, "</h1>\n<p class=\"about\">登録 ");
    put_number(out, summary.items);
    put(out, " 件、");
    put_number(out, static_cast<std::int64_t>(summary.bytes));
    put(out, " バイト");
    if (summary.dates.any) {
      put(out, "、");
      put_date_range(out, summary.dates.first, summary.dates.last);
    }
    put(out, "</p>\n");
    put_export_links(index);
    put_ranges(index, "登録番号", ranges, [&](std::int64_t p) { return entries_page(folder, p); });
    put_unread_notice(out, run);
    close_page(index);
  }
};

} // namespace

SetSummary write_library_pages(int dir_fd, Cp932Table& table, const SiteSet& set,
                               const SiteOptions& options, SiteErrors& errors, DataSetRun& run) {
  std::unique_ptr<LibraryPrinter> printer(new LibraryPrinter(dir_fd, table, set, options, errors));
  run = walk_library(*set.data, Descriptions::read, *printer);
  run.other_files = std::move(printer->unread_files);
  printer->finish_library(run);
  return printer->summary;
}

} // namespace zudezuv::site
