// Shared parts of the fuzz targets: turning one input into the files of a
// data set, capturing a listing in memory, and checking what must always
// hold of the output.
#pragma once

#include "fixture/fixture.h"
#include "output/output.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zudezuv::fuzz {

// Splits `data` into `count` slices, each behind a 2-byte little-endian
// length. The length 0xFFFF marks a file that is absent; a slice that runs
// past the input takes what is left, and slices after the input's end are
// absent.
std::vector<std::optional<std::string_view>> split_slices(const std::uint8_t* data,
                                                          std::size_t size, std::size_t count);

// The inverse of split_slices, for writing seeds.
std::string join_slices(const std::vector<std::optional<std::string>>& slices);

// A directory of this process's own, made once, with the separator at its end.
const std::string& private_dir();

// Writes each present slice to the file of the same position in `names`
// below private_dir(), and removes the files whose slice is absent.
void place_files(const std::vector<std::string>& names,
                 const std::vector<std::optional<std::string_view>>& slices);

// Runs `list` with an Output that writes to memory and returns the bytes.
template <typename List>
std::string listing(List list) {
  static Output out; // large buffer: not on the stack
  std::string memory;
  attach_memory(out, memory);
  list(out);
  flush(out);
  return memory;
}

// Ends the process with a message when `holds` is false, so that the fuzzer
// reports the input.
void require(bool holds, const char* what);

// What holds of every listing: each LF leaves as part of CR LF, and every
// byte is one of `allowed` (the input's bytes and the fixed texts').
void check_output(std::string_view output, const bool (&allowed)[256]);

// Marks in `allowed` every byte of `bytes`.
void allow(bool (&allowed)[256], std::string_view bytes);

// Ends the process, showing both texts around their first difference, when
// `got` is not `want`.
void require_same(std::string_view got, std::string_view want, const char* what);

// printf into a string, for the independent readings the targets check the
// listings against; a %c of a NUL byte keeps its byte.
using fixture::format;

// `text` as an Output writes it: each LF as CR LF.
std::string as_printed(std::string_view text);

// Byte `i` of a slice of control bytes; 0 when the slice is absent or shorter.
unsigned control(const std::optional<std::string_view>& slice, std::size_t i);

// `bytes` repeated until the result holds at least `length` bytes (so that
// a small input can make a file larger than one buffer of a reader); an
// empty `bytes` stays empty.
std::string repeated(std::string_view bytes, std::size_t length);

// The files of one data set as place_files takes them.
std::vector<std::optional<std::string_view>>
views(const std::vector<std::optional<std::string>>& files);

} // namespace zudezuv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
