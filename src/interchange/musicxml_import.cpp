// The MusicXML reader's interpretation: one walk over the tag list builds a
// piece with its parts, staves, measures and items.
#include "interchange/musicxml_reading.h"

namespace qs {
namespace mxml {

int TImportData::MeasureLength(int part, int measure) const {
  if (part < 0 || part >= static_cast<int>(MeasureLengths.size())) return kTicksWhole;
  const std::vector<int>& lengths = MeasureLengths[static_cast<size_t>(part)];
  return measure >= 0 && measure < static_cast<int>(lengths.size()) ? lengths[static_cast<size_t>(measure)]
                                                                      : kTicksWhole;
}

void TImportData::Forget(TQSItem* item) {
  for (auto& slur : SlurEnds)
    if (slur.second == item) slur.second = nullptr;
  if (auto* owner = dynamic_cast<TQSItemHolder*>(item))
    for (int i = 0; i < owner->ItemCount(); ++i) {
      TQSItem* owned = owner->GetItem(i);
      if (auto* liga = dynamic_cast<TQSLiga*>(owned)) {
        SlurEnds.erase(liga);
        PlacedSlurs.erase(liga);
      }
      Items.erase(owned);
      BelowNotes.erase(owned);
      DirectionStaff.erase(owned);
    }
  Items.erase(item);
  BelowNotes.erase(item);
  DirectionStaff.erase(item);
}

// One handler per element code, each pass giving those of its elements;
// the others are read by OnOther.
const TReader::THandlerTable& TReader::Handlers() {
  static const THandlerTable kTable = [] {
    THandlerTable table;
    table.fill(&TReader::OnOther);
    PartListHandlers(table);
    AttributeHandlers(table);
    NoteHandlers(table);
    NotationHandlers(table);
    HarmonyHandlers(table);
    DirectionHandlers(table);
    BarlineHandlers(table);
    return table;
  }();
  return kTable;
}

bool TReader::Handle(const TQSTag& tag, int parent) {
  const THandler handler = tag.Code > 0 && tag.Code < mx::Count ? Handlers()[static_cast<size_t>(tag.Code)] : &TReader::OnOther;
  return (this->*handler)(tag, parent);
}

namespace {


// Where interpretation begins: the score-partwise element.
size_t FindRoot(const TQSTagList& tags) {
  for (size_t i = 0; i < tags.Tags.size(); ++i) {
    const TQSTag& t = tags.Tags[i];
    if (t.IsAttribute) continue;
    if (SameText(t.Name, "score-partwise")) return i;
    if (SameText(t.Name, "score-timewise"))
      throw EMusicXmlError("The file is a timewise MusicXML score, which cannot be read; only partwise scores can.");
    if (t.Depth == 0) break;
  }
  throw EMusicXmlError("The file is not a MusicXML score: it has no <score-partwise> element.");
}

}  // namespace
}  // namespace mxml

void ImportMusicXml(TQSScore& score, TStream& stream) {
  TQSTagList tags;
  if (BeginsAsZipArchive(stream)) {
    TMemoryStream document(UnpackCompressedMusicXml(stream));
    tags = TokenizeMusicXml(document);
  } else {
    tags = TokenizeMusicXml(stream);
  }
  score.BeginUpdate();
  score.MarksClearOfTheMusic = true;
  try {
    TQSPiece* piece = score.NewPiece();
    auto* numbering = static_cast<TQSMark*>(CreateItemByKind(kind::MeasureNumbering, piece->AddColumn()));
    numbering->Fields.Value = 1;
    numbering->Fields.Style = 1;
    const size_t root = mxml::FindRoot(tags);
    TQSSpacingTable& rows = piece->Spacing.RowOffsets;
    if (rows.empty()) rows.push_back(0);
    rows[0] = static_cast<int16_t>(rows[0] + 160);
    mxml::TImportData data;
    {
      mxml::TReader reader(score, *piece, tags, data);
      reader.Run(root + 1);
    }
    mxml::FinishImport(score, *piece, data);
  } catch (...) {
    score.EndUpdate();
    throw;
  }
  score.EndUpdate();
}

void InstallMusicXmlImporter() {
  TQSScore::SetMusicXmlImporter([](TQSScore& score, TStream& stream) { ImportMusicXml(score, stream); });
}

}  // namespace qs
