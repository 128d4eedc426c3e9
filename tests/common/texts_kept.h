#pragma once
// Whether a score keeps the texts that came into it: every text it holds
// is UTF-8, a save and reopen keeps them, and its MusicXML and MIDI
// exports are UTF-8 a strict reader takes and carry them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/stream.h"
#include "base/strings.h"
#include "base/text.h"
#include "common/midi_texts.h"
#include "common/strict_utf8.h"
#include "interchange/midi_export.h"
#include "interchange/musicxml.h"
#include "score/marks.h"
#include "score/measure.h"
#include "score/notes.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/score.h"

namespace qs::test {

// Every text a score holds: its own, its pieces', its parts' and those of
// its pages and measures (page texts, syllables, inscriptions, instrument
// names).
inline std::vector<std::string> ScoreTexts(TQSScore& score) {
  std::vector<std::string> texts = {score.Composer, score.Poet, score.Rights};
  for (const std::string& line : score.Description.Items()) texts.push_back(line);
  const auto linesOf = [&](const TQSItem* item) {
    if (const auto* t = dynamic_cast<const TQSText*>(item)) texts.insert(texts.end(), t->Lines.begin(), t->Lines.end());
    if (const auto* l = dynamic_cast<const TQSLyric*>(item)) texts.insert(texts.end(), l->Lines.begin(), l->Lines.end());
  };
  for (const TQSItem* item : score.Items) linesOf(item);
  for (int i = 0; i < score.PieceCount(); ++i) {
    TQSPiece* piece = score.GetPiece(i);
    texts.push_back(piece->Name);
    for (TQSPart* part : piece->PartList()) {
      texts.push_back(part->Name);
      texts.push_back(part->ShortName);
      for (const TQSItem* item : part->Items) linesOf(item);
      for (TQSMeasure* m : part->MeasureList())
        for (const TQSItem* item : m->Items) linesOf(item);
    }
  }
  return texts;
}

// The name a part's first system shows (the first line of its last
// instrument name there), or its own where it shows none.
inline std::string ShownPartName(TQSPart& part) {
  std::string shown = part.Name;
  if (TQSMeasure* first = part.GetMeasure(0))
    for (TQSItem* item : first->Items)
      if (item->ItemType == kind::InstrumentName) {
        const auto* name = static_cast<TQSLyric*>(item);
        if (!name->Lines.empty() && !(name->Fields.Flags & TQSLyric::kShortName)) shown = name->Lines[0];
      }
  return shown;
}

// Whether one of texts holds part.
inline bool HoldsText(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// Every text the score holds is UTF-8 and it holds each of put; saved as
// the program saves it and opened again it still does; its MusicXML export of each piece is a
// document a strict reader takes whose composer, rights and part names
// read back as the score holds them (a part's name as its first system
// shows it); its MIDI export holds texts in UTF-8 alone, the composer, the
// rights and the description among them.
inline void ExpectTextsKept(TQSScore& score, const std::vector<std::string>& put) {
  const std::vector<std::string> texts = ScoreTexts(score);
  for (const std::string& t : texts)
    EXPECT_TRUE(IsStrictUtf8(t)) << "the score holds a text that is no UTF-8: " << PrintableLine(t);
  for (const std::string& p : put) EXPECT_TRUE(HoldsText(texts, p)) << "the score does not hold " << PrintableLine(p);
  {
    // As the program saves it: in the code page that holds its texts.
    const TQSFileImage image = score.FileImage();
    TMemoryStream file(std::vector<uint8_t>(image.Bytes.begin(), image.Bytes.end()));
    TQSScore again;
    again.LoadFromStream(file);
    const std::vector<std::string> read = ScoreTexts(again);
    for (const std::string& p : put) EXPECT_TRUE(HoldsText(read, p)) << "save and reopen lose " << PrintableLine(p);
  }
  for (int i = 0; i < score.PieceCount(); ++i) {
    TQSPiece& piece = *score.GetPiece(i);
    TMemoryStream xml;
    ExportMusicXml(score, &piece, xml);
    const std::vector<uint8_t>& bytes = xml.Bytes();
    EXPECT_TRUE(IsXmlDocumentText(std::string(bytes.begin(), bytes.end())))
        << "a strict reader refuses the MusicXML export of piece " << i;
    xml.Seek(0, SeekOrigin::Begin);
    TQSScore read;
    ImportMusicXml(read, xml);
    ASSERT_EQ(read.PieceCount(), 1);
    if (!score.Composer.empty()) EXPECT_EQ(read.Composer, score.Composer) << "MusicXML keeps the composer";
    if (!score.Rights.empty()) EXPECT_EQ(read.Rights, score.Rights) << "MusicXML keeps the rights";
    std::vector<std::string> names, readNames;
    for (TQSPart* part : piece.PartList()) names.push_back(Trim(ShownPartName(*part)));
    for (const TQSPart* part : read.GetPiece(0)->PartList()) readNames.push_back(Trim(part->Name));
    EXPECT_EQ(readNames, names) << "MusicXML keeps the part names";
  }
  TMemoryStream midi;
  ExportMidiFile(score, midi);
  midi.Seek(0, SeekOrigin::Begin);
  const std::vector<std::string> midiTexts = MidiTexts(midi);
  for (const std::string& text : midiTexts)
    EXPECT_TRUE(IsStrictUtf8(text)) << "the MIDI export holds a text that is no UTF-8: " << PrintableLine(text);
  const std::set<std::string> written(midiTexts.begin(), midiTexts.end());
  std::vector<std::string> conductor = {score.Composer, score.Rights};
  for (const std::string& line : score.Description.Items()) conductor.push_back(line);
  for (const std::string& t : conductor)
    EXPECT_TRUE(t.empty() || written.count(t)) << "the MIDI export lacks " << PrintableLine(t);
}

// The exports as another program reads them, by their own bytes: each of
// inXml stands as it is in the MusicXML document of one of the score's
// pieces, and each of inMidi is the whole of a text of its MIDI file.
inline void ExpectExportsCarry(TQSScore& score, const std::vector<std::string>& inXml,
                               const std::vector<std::string>& inMidi) {
  std::string documents;
  for (int i = 0; i < score.PieceCount(); ++i) {
    TMemoryStream xml;
    ExportMusicXml(score, score.GetPiece(i), xml);
    documents.append(xml.Bytes().begin(), xml.Bytes().end());
  }
  for (const std::string& t : inXml)
    EXPECT_NE(documents.find(t), std::string::npos) << "the MusicXML export lacks " << PrintableLine(t);
  TMemoryStream midi;
  ExportMidiFile(score, midi);
  midi.Seek(0, SeekOrigin::Begin);
  const std::vector<std::string> midiTexts = MidiTexts(midi);
  for (const std::string& t : inMidi)
    EXPECT_NE(std::find(midiTexts.begin(), midiTexts.end(), t), midiTexts.end())
        << "the MIDI export lacks " << PrintableLine(t);
}

}  // namespace qs::test
