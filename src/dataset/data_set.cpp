/*
 * Fills one file's slot of a run from what the walk learnt of that file.
 */
#include "dataset/data_set.h"

namespace zudezuv {

void take_file_run(DataSetRun& run, std::size_t index, const InputFile& file,
                   std::size_t record_size) {
  finish_reading(file);
  take_file_run(run, index, file.facts);
  // Set last, as the call above clears it: 130 bytes in records of 64 leave 2 over, so it becomes
  // true.
  run.files[index].partial_record = record_size > 0 && file_size(file) % record_size != 0;
}

void take_file_run(DataSetRun& run, std::size_t index, const FileFacts& facts) {
  FileRun& into = run.files[index];
  into.tried = true;
  into.facts = facts;
  into.partial_record = false;
}

} // namespace zudezuv
