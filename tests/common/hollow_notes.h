#pragma once
// Notes whose records promise what they do not hold: two sections, an
// empty field block (or the given fields) and an item count of 65,535, and
// no item after it (11 bytes with the kind byte). In a row of them, a reader that let a
// record's items run on past its end would take every later note as an
// item of each note before it, and read them again for each.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/stream.h"
#include "score/record.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs::test {

constexpr uint16_t kHollowItemCount = 0xFFFF;

inline void WriteHollowNoteRecord(TStream& s, const TQSNote::TFields* fields = nullptr) {
  TRecordWriter w(s, 2);
  if (fields) WriteFields(s, *fields, {});
  else s.WriteU16(0);
  s.WriteU16(kHollowItemCount);
  w.Finish();
}

// A note the model's writers write as such a record, framed by whatever
// holds it.
class THollowNote : public TQSNote {
 public:
  using TQSNote::TQSNote;
  void SaveToStream(TStream& s) const override { WriteHollowNoteRecord(s); }
};

// notes of them, one after the other, each with its kind byte; note i
// with fields(i) when given.
inline std::vector<uint8_t> HollowNoteRecords(int notes,
                                              const std::function<TQSNote::TFields(int)>& fields = nullptr) {
  TMemoryStream s;
  for (int i = 0; i < notes; ++i) {
    s.WriteU8(kind::Note);
    const TQSNote::TFields f = fields ? fields(i) : TQSNote::TFields{};
    WriteHollowNoteRecord(s, fields ? &f : nullptr);
  }
  return s.Bytes();
}

// A score file of one piece, part, staff and measure holding notes of them.
inline void SaveHollowNotesScore(const std::string& file, int notes) {
  TQSScore score;
  auto* piece = new TQSPiece(&score);
  TQSPart* part = piece->AddPart();
  (new TQSStaff(part))->NewVoice();
  TQSMeasure* measure = part->NewMeasure();
  for (int i = 0; i < notes; ++i) new THollowNote(measure);
  score.SaveToFile(file);
}

}  // namespace qs::test
