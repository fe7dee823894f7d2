/*
 * Hands a data set to the JSON exporter of its kind, translating the common listing form into that
 * exporter's own.
 */
#include "json/data_set_export.h"

#include "json/library_export.h"
#include "json/note_export.h"
#include "json/talk_export.h"

namespace zudezuv::json {

DataSetRun export_data_set(Output& out, const DataSet& set, ListingForm form) {
  // Any form but whole selects the second choice below: index for notes, dir for a library,
  // text_only for a talk room.
  const bool whole = form == ListingForm::whole;
  return visit_kind(set.kind, [&]<DataSetKind Kind>(KindTag<Kind>) {
    if constexpr (Kind == DataSetKind::notes)
      return export_note_file(out, set, whole ? NoteListing::whole : NoteListing::index);
    else if constexpr (Kind == DataSetKind::library)
      return export_file_library(out, set, whole ? LibraryForm::browse : LibraryForm::dir);
    else
      return export_talk_room(out, set, whole ? talk::TalkForm::full : talk::TalkForm::text_only);
  });
}

} // namespace zudezuv::json
