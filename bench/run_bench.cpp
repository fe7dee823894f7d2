// Times the six listings on the benchmark's data sets, each against the
// physical floor of its work, and prints one row per listing (and, with
// --json-tool, one per export of the same switch, measured the same way):
//   run_bench --tool ZUDEZUV --helper TIMED_RUN --peak PEAK_MEMORY --data DIR
//             --out DIR [--json-tool ZUDEZUV_JSON] [--small | --layouts] [--runs N]
//             [--calls N] [--cpu N]
// (--layouts: only the table of the boards' layouts and the short texts.)
//
// Everything runs on one processor (--cpu, by default the last that this
// process may use), the benchmark's own process and every run it starts:
// the tool is measured as it runs on a machine with one processor to give
// it, and the floors on the same one.
//
// For each listing and size: one warm-up run writes the listing to a file
// below --out (its size is the listing's output size, and it is synced so
// that no write-back runs during the timings) and brings the input into the
// page cache; then the listing (output to /dev/null) and its floor (cat of
// the listing's input files and of that output file, to /dev/null) run in
// turn --runs times, and the medians are taken; three more runs of the
// listing, each in the same fixed address layout, give its peak resident
// memory (ru_maxrss, see timed_run.cpp), and one traced run its exact peak
// (see peak_memory.cpp), of which the growth from the small data set to the
// large one is taken, as ru_maxrss moves in steps of 128 KiB. Each timed run
// is a process of its own, started through timed_run, which reports its
// wall-clock time and peak memory.
//
// Starting a process costs a millisecond on these machines, and varies by
// about as much from run to run: as much as the whole work of a listing on
// the small data set. So the large/small time ratio, which is set beside
// the ratio of the input sizes to show how the time grows, is taken from
// the listing's entry point called in this process instead, with its output
// to /dev/null: the median of --calls calls on the small data set and of
// --runs calls on the large one, each less the median of --calls calls with
// every input file missing (see time_ratio). The small data set stays in
// the processor's caches from one call to the next, while the large one
// streams from memory, so the ratio errs, if at all, towards showing more
// growth than there is.
#include "bench/bench_data.h"
#include "main/listings.h"
#include "output/output.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zudezuv::bench;

struct Options {
  std::string tool, json_tool, helper, peak, data, out;
  bool small_only = false;
  bool layouts_only = false; // the table of the boards' layouts and short texts alone
  int runs = 9;
  int calls = 101;
  int cpu = -1; // the processor everything runs on; -1: the last one this process may use
};

// One listing: its switch word, its command line and the files it reads,
// for a data set at `root` (a directory ending with "/").
struct Listing {
  std::string_view word;
  std::vector<std::string> (*arguments)(std::string_view word, const std::string& root);
  std::vector<std::string> (*inputs)(std::string_view word, const std::string& root);
};

std::vector<std::string> note_arguments(std::string_view word, const std::string& root) {
  return {std::string(word), std::string(note_file_name), root + std::string(bbs_dir),
          root + std::string(others_dir)};
}

std::vector<std::string> note_inputs(std::string_view word, const std::string& root) {
  const std::string base = root + std::string(bbs_dir) + std::string(note_file_name);
  std::vector<std::string> files = {root + std::string(others_dir) + "ALIAS.BBS", base + ".MSG",
                                    base + ".BAS", base + ".IDX"};
  if (word == "/BA")
    files.push_back(base + ".CMP");
  return files;
}

std::vector<std::string> library_arguments(std::string_view word, const std::string& root) {
  return {std::string(word), root + std::string(library_dir)};
}

std::vector<std::string> library_inputs(std::string_view word, const std::string& root) {
  std::vector<std::string> files = {root + std::string(library_dir) + "FILER.IDX"};
  if (word == "/FA")
    files.push_back(root + std::string(library_dir) + "FILER.CMP");
  return files;
}

std::vector<std::string> talk_arguments(std::string_view word, const std::string& root) {
  return {std::string(word), std::string(talk_room), root + std::string(talk_dir)};
}

std::vector<std::string> talk_inputs(std::string_view, const std::string& root) {
  const std::string base = root + std::string(talk_dir) + "R" + std::string(talk_room);
  return {base + ".IDX", base + ".USR"};
}

const Listing listings[] = {
    {"/BI", note_arguments, note_inputs},       {"/BA", note_arguments, note_inputs},
    {"/FI", library_arguments, library_inputs}, {"/FA", library_arguments, library_inputs},
    {"/TA", talk_arguments, talk_inputs},       {"/TI", talk_arguments, talk_inputs},
};

struct Run {
  double ms;
  long rss_kib;
};

// Runs the helper program `words` (its path first) and returns what it
// wrote on standard output; `ok` is false unless it exited with status 0.
std::string helper_report(std::vector<std::string> words, bool& ok) {
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  pid_t child = ::fork();
  if (child < 0)
    throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
  if (child == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char chunk[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      break;
    report.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return report;
}

// Runs `command` through timed_run with its output to `output`, in a fixed
// layout for its peak memory or as it is run for its time.
Run timed(const Options& options, const std::string& output,
          const std::vector<std::string>& command, bool fixed_layout = false) {
  std::vector<std::string> words = {options.helper};
  if (fixed_layout)
    words.push_back("--fixed-layout");
  words.push_back(output);
  words.insert(words.end(), command.begin(), command.end());
  bool ok = false;
  const std::string report = helper_report(words, ok);
  long long ns = 0;
  long rss = 0;
  int code = -1;
  if (!ok || std::sscanf(report.c_str(), "%lld %ld %d", &ns, &rss, &code) != 3)
    throw std::runtime_error("timed_run failed for " + command.front());
  if (code != 0)
    throw std::runtime_error(command.front() + " " + (command.size() > 1 ? command[1] : "") +
                             " exited with status " + std::to_string(code));
  return {static_cast<double>(ns) / 1e6, rss};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::uintmax_t total_size(const std::vector<std::string>& files) {
  std::uintmax_t bytes = 0;
  for (const std::string& f : files)
    bytes += fs::file_size(f);
  return bytes;
}

std::string find_cat() {
  for (const char* path : {"/usr/bin/cat", "/bin/cat"}) {
    if (::access(path, X_OK) == 0)
      return path;
  }
  throw std::runtime_error("no cat in /usr/bin or /bin");
}

void sync_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The exact peak resident memory of one run of `command`, by peak_memory,
// and the bytes it read from the benchmark's data sets, and in how many
// reads.
struct Traced {
  long peak_kib = 0;
  std::uint64_t bytes_read = 0;
  std::uint64_t reads = 0;
};

Traced traced_run(const Options& options, const std::vector<std::string>& command) {
  std::vector<std::string> words = {options.peak, "--reads-under", options.data};
  words.insert(words.end(), command.begin(), command.end());
  bool ok = false;
  const std::string report = helper_report(words, ok);
  Traced t;
  unsigned long long bytes = 0, reads = 0;
  if (!ok || std::sscanf(report.c_str(), "%ld %llu %llu", &t.peak_kib, &bytes, &reads) != 3)
    throw std::runtime_error("peak_memory failed for " + command.front());
  t.bytes_read = bytes;
  t.reads = reads;
  return t;
}

long exact_peak_kib(const Options& options, const std::vector<std::string>& command) {
  return traced_run(options, command).peak_kib;
}

// A listing measured on one data set.
struct Measure {
  std::uintmax_t input_bytes = 0;
  std::uintmax_t output_bytes = 0;
  double listing_ms = 0;
  double floor_ms = 0;
  long rss_kib = 0;             // ru_maxrss, the median of three runs in a fixed layout
  long exact_kib = 0;           // the exact peak of one traced run
  std::uint64_t bytes_read = 0; // what that run read of its input files
  std::uint64_t reads = 0;      // in so many reads

  double read_ratio() const {
    return static_cast<double>(bytes_read) / static_cast<double>(input_bytes);
  }
};

std::string data_root(const Options& options, std::string_view size) {
  return options.data + "/" + std::string(size) + "/";
}

// The output file of a measured run: "large-FA.out", "large-FA.json".
std::string output_path(const Options& options, std::string_view size, const Listing& listing,
                        bool exported) {
  return options.out + "/" + std::string(size) + "-" + std::string(listing.word.substr(1)) +
         (exported ? ".json" : ".out");
}

// The listing, or with `exported` zudezuv-json's export of the same switch
// (which reads the same files), measured on data set `size`.
Measure measure(const Options& options, const Listing& listing, std::string_view size,
                bool exported = false) {
  const std::string root = data_root(options, size);
  std::vector<std::string> command = {exported ? options.json_tool : options.tool};
  for (const std::string& a : listing.arguments(listing.word, root))
    command.push_back(a);

  Measure m;
  const std::string output = output_path(options, size, listing, exported);
  fs::create_directories(options.out);
  timed(options, output, command); // warm-up, and the output of the listing
  sync_file(output);
  m.output_bytes = fs::file_size(output);

  std::vector<std::string> floor = {find_cat()};
  std::vector<std::string> inputs = listing.inputs(listing.word, root);
  m.input_bytes = total_size(inputs);
  floor.insert(floor.end(), inputs.begin(), inputs.end());
  floor.push_back(output);
  timed(options, "/dev/null", floor); // warm-up

  std::vector<double> listing_ms, floor_ms, rss_kib;
  for (int i = 0; i < options.runs; ++i) {
    listing_ms.push_back(timed(options, "/dev/null", command).ms);
    floor_ms.push_back(timed(options, "/dev/null", floor).ms);
  }
  for (int i = 0; i < 3; ++i)
    rss_kib.push_back(static_cast<double>(timed(options, "/dev/null", command, true).rss_kib));
  m.listing_ms = median(listing_ms);
  m.floor_ms = median(floor_ms);
  m.rss_kib = static_cast<long>(median(rss_kib));
  const Traced traced = traced_run(options, command);
  m.exact_kib = traced.peak_kib;
  m.bytes_read = traced.bytes_read;
  m.reads = traced.reads;
  return m;
}

// A listing in UTF-8 on one data set: the exact listing, the listing with
// --utf-8, and the exact listing piped through the conversion it replaces,
// `iconv -f CP932 -t UTF-8 | tr -d '\r'`, taking turns --runs times.
struct Utf8Measure {
  double exact_ms = 0;
  double utf8_ms = 0;
  double pipeline_ms = 0;
  long exact_kib = 0;         // the exact peak of one traced run with --utf-8
  long exact_listing_kib = 0; // the same of the exact listing
};

std::string shell_quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += '\'';
  return quoted;
}

Utf8Measure measure_utf8(const Options& options, const Listing& listing, std::string_view size) {
  const std::string root = data_root(options, size);
  std::vector<std::string> exact = {options.tool};
  std::vector<std::string> utf8 = {options.tool, "--utf-8"};
  std::string line = shell_quoted(options.tool);
  for (const std::string& a : listing.arguments(listing.word, root)) {
    exact.push_back(a);
    utf8.push_back(a);
    line += ' ';
    line += shell_quoted(a);
  }
  const std::vector<std::string> pipeline = {"/bin/sh", "-c",
                                             line + " | iconv -f CP932 -t UTF-8 | tr -d '\\r'"};
  timed(options, "/dev/null", utf8); // warm-up
  timed(options, "/dev/null", pipeline);
  std::vector<double> exact_ms, utf8_ms, pipeline_ms;
  for (int i = 0; i < options.runs; ++i) {
    exact_ms.push_back(timed(options, "/dev/null", exact).ms);
    utf8_ms.push_back(timed(options, "/dev/null", utf8).ms);
    pipeline_ms.push_back(timed(options, "/dev/null", pipeline).ms);
  }
  Utf8Measure m;
  m.exact_ms = median(exact_ms);
  m.utf8_ms = median(utf8_ms);
  m.pipeline_ms = median(pipeline_ms);
  m.exact_kib = exact_peak_kib(options, utf8);
  m.exact_listing_kib = exact_peak_kib(options, exact);
  return m;
}

// The table of --utf-8: each listing with --utf-8 beside the exact listing
// and beside the pipeline, on data set `size`, with its exact peak memory
// less the exact listing's (at most 256 KiB more) and, on the large data
// set, the growth of that peak from the small set.
void print_utf8_table(const Options& options, std::string_view size) {
  const bool growth_column = size == "large";
  std::printf("\nWith --utf-8, %s data set; medians of %d runs taking turns\n\n"
              "| Listing | Exact ms | --utf-8 ms | x exact | Pipeline ms | x pipeline | "
              "Peak - exact KiB |%s Targets |\n"
              "|---|---:|---:|---:|---:|---:|---:|%s---|\n",
              std::string(size).c_str(), options.runs, growth_column ? " Growth KiB |" : "",
              growth_column ? "---:|" : "");
  std::fflush(stdout);
  for (const Listing& listing : listings) {
    const std::string word(listing.word);
    std::fprintf(stderr, "timing %s --utf-8 (%s)\n", word.c_str(), std::string(size).c_str());
    const Utf8Measure m = measure_utf8(options, listing, size);
    const long over_exact = m.exact_kib - m.exact_listing_kib;
    long growth = 0;
    if (growth_column)
      growth = m.exact_kib - measure_utf8(options, listing, "small").exact_kib;
    std::string missed;
    if (m.utf8_ms > 1.5 * m.exact_ms)
      missed += " time";
    if (m.utf8_ms >= m.pipeline_ms)
      missed += " pipeline";
    if (over_exact > 256 || growth > 64)
      missed += " memory";
    std::printf("| %s | %.1f | %.1f | %.2f | %.1f | %.2f | %+ld |", word.c_str(), m.exact_ms,
                m.utf8_ms, m.utf8_ms / m.exact_ms, m.pipeline_ms, m.utf8_ms / m.pipeline_ms,
                over_exact);
    if (growth_column)
      std::printf(" %+ld |", growth);
    std::printf(" %s |\n", missed.empty() ? "met" : ("missed:" + missed).c_str());
    std::fflush(stdout);
  }
}

// One call of the listing's entry point on data set `size`; its time in
// milliseconds.
double call_ms(const Options& options, const Listing& listing, std::string_view size) {
  static zudezuv::Output out; // as large as the program's own: not on the stack
  std::vector<std::string> words = {options.tool};
  for (const std::string& a : listing.arguments(listing.word, data_root(options, size)))
    words.push_back(a);
  std::vector<const char*> argv;
  for (const std::string& w : words)
    argv.push_back(w.c_str());
  argv.push_back(nullptr);
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0)
    throw std::runtime_error("/dev/null: " + std::string(std::strerror(errno)));
  zudezuv::attach_fd(out, null_fd);
  const auto start = std::chrono::steady_clock::now();
  zudezuv::run_command(out, static_cast<int>(words.size()), argv.data(), zudezuv::listings);
  zudezuv::flush(out);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  ::close(null_fd);
  return took.count();
}

// Data set "empty": the listing's input files, each there and empty.
void write_empty_inputs(const Options& options, const Listing& listing) {
  for (const std::string& path : listing.inputs(listing.word, data_root(options, "empty"))) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream file(path, std::ios::trunc);
    if (!file)
      throw std::runtime_error(path + ": cannot be written");
  }
}

// The large/small ratio of the listing's in-process time, each less its
// time on data set "empty", whose input files hold nothing: what a call
// costs whatever its input, in buffers set aside, files opened and headings
// printed. The calls on the three take turns, so that the load of a shared
// machine falls alike on all three, and the medians are taken: --runs calls
// on the large data set, --calls on the others.
double time_ratio(const Options& options, const Listing& listing) {
  write_empty_inputs(options, listing);
  std::vector<double> large, small, empty;
  call_ms(options, listing, "large"); // warm-up
  call_ms(options, listing, "small");
  const int per_large = (options.calls + options.runs - 1) / options.runs;
  for (int round = 0; round < options.runs; ++round) {
    large.push_back(call_ms(options, listing, "large"));
    for (int i = 0; i < per_large; ++i) {
      small.push_back(call_ms(options, listing, "small"));
      empty.push_back(call_ms(options, listing, "empty"));
    }
  }
  const double fixed = median(empty);
  std::fprintf(stderr, "  in-process medians: large %.3f ms, small %.3f ms, empty %.3f ms\n",
               median(large), median(small), fixed);
  return (median(large) - fixed) / (median(small) - fixed);
}

std::string cpu_model() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) {
      std::size_t colon = line.find(':');
      if (colon != std::string::npos)
        return line.substr(colon + 2);
    }
  }
  return "unknown";
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: run_bench --tool ZUDEZUV --helper TIMED_RUN --peak PEAK_MEMORY --data DIR\n"
               "                 --out DIR [--json-tool ZUDEZUV_JSON] [--small | --layouts]\n"
               "                 [--runs N] [--calls N] [--cpu N]\n");
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc)
        usage();
      return argv[++i];
    };
    if (a == "--tool")
      o.tool = value();
    else if (a == "--json-tool")
      o.json_tool = value();
    else if (a == "--helper")
      o.helper = value();
    else if (a == "--peak")
      o.peak = value();
    else if (a == "--data")
      o.data = value();
    else if (a == "--out")
      o.out = value();
    else if (a == "--small")
      o.small_only = true;
    else if (a == "--layouts")
      o.layouts_only = true;
    else if (a == "--runs")
      o.runs = std::atoi(value().c_str());
    else if (a == "--calls")
      o.calls = std::atoi(value().c_str());
    else if (a == "--cpu")
      o.cpu = std::atoi(value().c_str());
    else
      usage();
  }
  if (o.tool.empty() || o.helper.empty() || o.peak.empty() || o.data.empty() || o.out.empty() ||
      o.runs < 1 || o.calls < 1)
    usage();
  return o;
}

// The row of zudezuv-json's export of the same switch: its time against the
// same floor (its input files and a file of its output's size), within 3
// times that; and its memory, flat from the small data set to the large.
// (The large/small time ratio is the listing's alone: "-".)
void export_row(const Options& options, const Listing& listing, const std::string& word) {
  std::fprintf(stderr, "timing json %s\n", word.c_str());
  const Measure small = measure(options, listing, "small", true);
  const Measure large = measure(options, listing, "large", true);
  const double ratio = large.listing_ms / large.floor_ms;
  const long growth = large.exact_kib - small.exact_kib;
  std::string missed;
  if (ratio > 3)
    missed += " time";
  if (large.read_ratio() > 1.25)
    missed += " reads";
  if (growth > 64)
    missed += " memory";
  std::printf(
      "| json %s | %ju | %ju | %.1f | %.1f | %.2f | %.2f | %ld | %ld | %+ld | - | - | %s |\n",
      word.c_str(), large.input_bytes, large.output_bytes, large.listing_ms, large.floor_ms, ratio,
      large.read_ratio(), small.rss_kib, large.rss_kib, growth,
      missed.empty() ? "met" : ("missed:" + missed).c_str());
  std::fflush(stdout);
  fs::remove(output_path(options, "large", listing, true));
}

// The table of the Japanese data set: each listing and each export against
// its floor, within 2 and 3 times it, with its peak memory.
void print_japanese_table(const Options& options) {
  std::printf("\nJapanese data set; medians of %d runs after a warm-up run\n\n"
              "| Listing | Input bytes | Output bytes | ms | Floor ms | Ratio | Read x input | "
              "Peak RSS KiB | Targets |\n"
              "|---|---:|---:|---:|---:|---:|---:|---:|---|\n",
              options.runs);
  std::fflush(stdout);
  for (const Listing& listing : listings) {
    const std::string word(listing.word);
    for (const bool exported : {false, true}) {
      if (exported && options.json_tool.empty())
        continue;
      std::fprintf(stderr, "timing %s%s (japanese)\n", exported ? "json " : "", word.c_str());
      const Measure m = measure(options, listing, "japanese", exported);
      const double ratio = m.listing_ms / m.floor_ms;
      std::string missed;
      if (ratio > (exported ? 3 : 2))
        missed += " time";
      if (m.read_ratio() > 1.25)
        missed += " reads";
      std::printf("| %s%s | %ju | %ju | %.1f | %.1f | %.2f | %.2f | %ld | %s |\n",
                  exported ? "json " : "", word.c_str(), m.input_bytes, m.output_bytes,
                  m.listing_ms, m.floor_ms, ratio, m.read_ratio(), m.rss_kib,
                  missed.empty() ? "met" : ("missed:" + missed).c_str());
      std::fflush(stdout);
      fs::remove(output_path(options, "japanese", listing, exported));
    }
  }
}

// The machine's load average over the last minute, as /proc/loadavg says.
std::string load_average() {
  std::ifstream file("/proc/loadavg");
  std::string one_minute;
  file >> one_minute;
  return one_minute.empty() ? "unknown" : one_minute;
}

// The table of the boards' layouts and the short texts: each listing and
// export of the data sets that hold it, against its floor (within 2 and 3
// times it), what it read of its files (at most a quarter more than their
// size) and its peak memory; and on the board that grew for years, its
// time against the same board in order (at most 1.5 times).
void print_layout_table(const Options& options) {
  struct Set {
    std::string_view name;
    std::vector<std::string_view> words;
  };
  const Set sets[] = {
      {gathered_scale.name, {"/BA", "/BI"}},
      {scattered_scale.name, {"/BA", "/BI"}},
      {short_scale.name, {"/FA", "/FI", "/TA", "/TI"}},
      {short_japanese_scale.name, {"/FA", "/FI", "/TA", "/TI"}},
  };
  std::printf("\nBoards' layouts and short texts; medians of %d runs after a warm-up run; load "
              "average %s at the start\n\n"
              "| Data set | Listing | Input bytes | Output bytes | ms | Floor ms | Ratio | "
              "x in order | Read bytes | Read x input | Reads | Peak KiB | Targets |\n"
              "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n",
              options.runs, load_average().c_str());
  std::fflush(stdout);
  // The board in order's times, for the board that grew: by listing, then
  // export.
  std::vector<double> in_order_ms;
  for (const Set& set : sets) {
    std::size_t row = 0;
    for (const std::string_view word : set.words) {
      const Listing& listing = *std::find_if(std::begin(listings), std::end(listings),
                                             [&](const Listing& l) { return l.word == word; });
      for (const bool exported : {false, true}) {
        if (exported && options.json_tool.empty())
          continue;
        std::fprintf(stderr, "timing %s%s (%s)\n", exported ? "json " : "",
                     std::string(word).c_str(), std::string(set.name).c_str());
        const Measure m = measure(options, listing, set.name, exported);
        const double ratio = m.listing_ms / m.floor_ms;
        std::string missed;
        if (ratio > (exported ? 3 : 2))
          missed += " time";
        if (m.read_ratio() > 1.25)
          missed += " reads";
        std::string against = "-";
        if (set.name == gathered_scale.name) {
          in_order_ms.push_back(m.listing_ms);
        } else if (set.name == scattered_scale.name && row < in_order_ms.size()) {
          const double times = m.listing_ms / in_order_ms[row];
          char text[32];
          std::snprintf(text, sizeof text, "%.2f", times);
          against = text;
          if (word == "/BA" && times > 1.5)
            missed += " layout";
        }
        ++row;
        std::printf("| %s | %s%s | %ju | %ju | %.1f | %.1f | %.2f | %s | %ju | %.2f | %ju | %ld | "
                    "%s |\n",
                    std::string(set.name).c_str(), exported ? "json " : "",
                    std::string(word).c_str(), m.input_bytes, m.output_bytes, m.listing_ms,
                    m.floor_ms, ratio, against.c_str(), m.bytes_read, m.read_ratio(), m.reads,
                    m.exact_kib, missed.empty() ? "met" : ("missed:" + missed).c_str());
        std::fflush(stdout);
        fs::remove(output_path(options, set.name, listing, exported));
      }
    }
  }
  std::printf("\nLoad average %s at the end\n", load_average().c_str());
}

// Puts this process, and so every process it starts, on processor `cpu`,
// or on the last one it may use; returns the one it is on.
int pin_to_one_processor(int cpu) {
  cpu_set_t set;
  if (cpu < 0) {
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
      throw std::runtime_error("sched_getaffinity: " + std::string(std::strerror(errno)));
    for (int c = CPU_SETSIZE - 1; c >= 0 && cpu < 0; --c) {
      if (CPU_ISSET(c, &set))
        cpu = c;
    }
  }
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (::sched_setaffinity(0, sizeof set, &set) != 0)
    throw std::runtime_error("processor " + std::to_string(cpu) + ": " + std::strerror(errno));
  return cpu;
}

} // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  try {
    const int cpu = pin_to_one_processor(options.cpu);
    if (options.layouts_only) {
      std::printf("%ld cores, %s, every run on processor %d\n", ::sysconf(_SC_NPROCESSORS_ONLN),
                  cpu_model().c_str(), cpu);
      print_layout_table(options);
      return 0;
    }
    std::printf("%ld cores, %s, every run on processor %d, load average %s; medians of %d runs "
                "after a warm-up run",
                ::sysconf(_SC_NPROCESSORS_ONLN), cpu_model().c_str(), cpu, load_average().c_str(),
                options.runs);
    if (options.small_only) {
      std::printf(", small data set only\n\n"
                  "| Listing | Input bytes | Output bytes | Listing ms | Floor ms | Ratio | "
                  "Read x input | Peak RSS KiB |\n"
                  "|---|---:|---:|---:|---:|---:|---:|---:|\n");
    } else {
      std::printf("; L/S time from %d in-process calls (small) and %d (large)\n\n"
                  "| Listing | Input bytes | Output bytes | Listing ms | Floor ms | Ratio | "
                  "Read x input | RSS small KiB | RSS large KiB | Growth KiB | L/S time | "
                  "L/S input | Targets |\n"
                  "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n",
                  options.calls, options.runs);
    }
    std::fflush(stdout);
    for (const Listing& listing : listings) {
      const std::string word(listing.word);
      std::fprintf(stderr, "timing %s\n", word.c_str());
      const Measure small = measure(options, listing, "small");
      if (options.small_only) {
        std::printf("| %s | %ju | %ju | %.2f | %.2f | %.2f | %.2f | %ld |\n", word.c_str(),
                    small.input_bytes, small.output_bytes, small.listing_ms, small.floor_ms,
                    small.listing_ms / small.floor_ms, small.read_ratio(), small.rss_kib);
        if (!options.json_tool.empty()) {
          const Measure json = measure(options, listing, "small", true);
          std::printf("| json %s | %ju | %ju | %.2f | %.2f | %.2f | %.2f | %ld |\n", word.c_str(),
                      json.input_bytes, json.output_bytes, json.listing_ms, json.floor_ms,
                      json.listing_ms / json.floor_ms, json.read_ratio(), json.rss_kib);
        }
        std::fflush(stdout);
        continue;
      }
      const Measure large = measure(options, listing, "large");
      const double ratio = large.listing_ms / large.floor_ms;
      const double time_ratio = ::time_ratio(options, listing);
      const double input_ratio =
          static_cast<double>(large.input_bytes) / static_cast<double>(small.input_bytes);
      std::string missed;
      if (ratio > 2)
        missed += " time";
      if (large.read_ratio() > 1.25)
        missed += " reads";
      const long growth = large.exact_kib - small.exact_kib;
      if (growth > 64)
        missed += " memory";
      if (std::fabs(time_ratio / input_ratio - 1) > 0.2)
        missed += " linearity";
      std::printf("| %s | %ju | %ju | %.1f | %.1f | %.2f | %.2f | %ld | %ld | %+ld | %.1f | %.1f | "
                  "%s |\n",
                  word.c_str(), large.input_bytes, large.output_bytes, large.listing_ms,
                  large.floor_ms, ratio, large.read_ratio(), small.rss_kib, large.rss_kib, growth,
                  time_ratio, input_ratio, missed.empty() ? "met" : ("missed:" + missed).c_str());
      std::fflush(stdout);
      // The large listing's output is only needed for its floor.
      fs::remove(output_path(options, "large", listing, false));
      if (!options.json_tool.empty())
        export_row(options, listing, word);
    }
    if (options.small_only) {
      print_utf8_table(options, "small");
    } else {
      print_utf8_table(options, "large");
      print_japanese_table(options);
      print_utf8_table(options, "japanese");
      print_layout_table(options);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "run_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
