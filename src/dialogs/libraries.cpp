/*
 * Reads and writes the transport and instrument library files and their records. Both libraries
 * share one layout through LoadLibrary and SaveLibrary; they differ only in signature byte, header
 * text and wrong-file message. Each record then reads and writes itself as a record of numbered
 * fields. Instruments keep their clef list sized to the staff count and their transport count
 * equal to their records, both after loading and when saving. Lookups find an entry by its leading
 * transport values or by a matching instrument.
 */
#include "dialogs/libraries.h"

#include "base/exceptions.h"
#include "base/strings.h"
#include "palettes/libraryfile.h"
#include "platform/paths.h"

namespace qs {

namespace {

// Version written into every saved library and passed to ReadLibraryVersion, with kNewerLibrary as
// its error message.
constexpr uint16_t kLibraryVersion = 1024;
constexpr const char* kNewerLibrary = "Version of file is more then 4.0";

// Tells the two library kinds apart: the signature byte checked on load, the header text written
// on save, and the message for a file of the wrong kind.
struct TLibraryFormat {
  uint8_t Signature;
  const char* Header;
  const char* NotMessage;
};
constexpr TLibraryFormat kTransportFormat{250, "Quillstave Transport file", "File is not transport"};
constexpr TLibraryFormat kInstrumentFormat{251, "Quillstave Instrument file", "File is not instrument"};

// Header, section count 1 (0 = nothing follows), record count, records.
template <class L>
void LoadLibrary(L& library, TStream& s, const TLibraryFormat& format) {
  ReadLibrarySignature(s, {format.Signature}, format.NotMessage);
  library.Version = ReadLibraryVersion(s, kLibraryVersion, kNewerLibrary);
  // A section count of 0 leaves the items as they were; only the version has been set.
  if (s.ReadU16() == 0) return;
  const uint16_t count = s.ReadU16();
  // Each record is appended through Add; LoadLibrary itself removes nothing first.
  for (int i = 0; i < count; ++i) library.Add()->LoadFromStream(s);
}

template <class L>
void SaveLibrary(const L& library, TStream& s, const TLibraryFormat& format) {
  WriteLibraryHeader(s, format.Signature, format.Header, kLibraryVersion);
  s.WriteU16(1);
  // The count goes out as 16 bits, matching the ReadU16 on load.
  WriteCount16(s, library.Items.size(), "library");
  for (const auto& item : library.Items) item->SaveToStream(s);
}

}  // namespace

// ---------------------------------------------------------------- transports

void TQSTransportDescription::LoadFromStream(TStream& s) {
  // Field 1 is the name and field 2 the transport records; a missing field leaves its member
  // unchanged.
  ReadRecord(s, [&](TRecordReader& r) {
    if (r.Has(1)) Name = ReadStreamString(r.S);
    if (r.Has(2)) Values = ReadTransportRecords(s);
  });
}

void TQSTransportDescription::SaveToStream(TStream& s) const {
  // Announces the two fields that follow: name, then records.
  TRecordWriter w(s, 2);
  WriteStreamString(s, Name);
  WriteTransportRecords(s, Values);
  w.Finish();
}

void TQSTransports::LoadFromStream(TStream& s) { LoadLibrary(*this, s, kTransportFormat); }
void TQSTransports::SaveToStream(TStream& s) const { SaveLibrary(*this, s, kTransportFormat); }

int TQSTransports::IndexOfValues(int count, const TQSTransportRecord* values) const {
  // An empty or null search finds nothing.
  if (count <= 0 || !values) return -1;
  for (int i = 0; i < Count(); ++i) {
    const std::vector<TQSTransportRecord>& v = Items[static_cast<size_t>(i)]->Values;
    // An entry matches when its first count values equal the given ones; shorter entries are
    // skipped. For example, {a, b} matches an entry {a, b, c}.
    if (static_cast<int>(v.size()) < count) continue;
    if (std::equal(values, values + count, v.begin())) return i;
  }
  return -1;
}

// ---------------------------------------------------------------- instruments

void TQSInstrumentDescription::TFields::Visit(TBlockIO& b) {
  // The order is the block's byte layout: 12 bytes, with the 16-bit transport count at offset 6.
  b.U8(Program);
  b.U8(Reserved);
  b.U8(AccoladeKind);
  b.U8(StaffCount);
  b.U8(LineCount);
  b.U8(Padding5);
  b.U16(TransportCount);
  b.U8(Tablature);
  b.U8(Order);
  b.U8(AccoladeScope);
  b.U8(Padding11);
}

uint8_t TQSInstrumentDescription::GetClef(int index) const {
  // An index out of range reads as clef 0, and SetClef ignores it.
  return index >= 0 && index < static_cast<int>(Clefs.size()) ? Clefs[static_cast<size_t>(index)] : 0;
}

void TQSInstrumentDescription::SetClef(int index, uint8_t value) {
  if (index >= 0 && index < static_cast<int>(Clefs.size())) Clefs[static_cast<size_t>(index)] = value;
}

void TQSInstrumentDescription::SetStaffCount(uint8_t value) {
  Fields.StaffCount = value;
  // Resizing keeps the existing clefs and adds new ones as 0; fewer staves drop the last clefs.
  Clefs.resize(value);
}

void TQSInstrumentDescription::SetTransport(int count, const TQSTransportRecord* records) {
  if (count > 0 && records)
    Transports.assign(records, records + count);
  else
    Transports.clear();
  // TransportCount always follows the stored records.
  Fields.TransportCount = static_cast<uint16_t>(Transports.size());
}

void TQSInstrumentDescription::Assign(const TQSInstrumentDescription& source) {
  // Returns early when an instrument is assigned to itself.
  if (&source == this) return;
  Fields = source.Fields;
  Name = source.Name;
  ShortName = source.ShortName;
  Group = source.Group;
  Clefs = source.Clefs;
  Transports = source.Transports;
}

void TQSInstrumentDescription::LoadFromStream(TStream& s) {
  bool clefsRead = false;
  ReadRecord(s, [&](TRecordReader& r) {
    // Field 1 is read before field 5, so the clef count uses the staff count just read.
    if (r.Has(1)) ReadBlock(r, [&](TBlockIO& b) { Fields.Visit(b); });
    if (r.Has(2)) Name = ReadStreamString(r.S);
    if (r.Has(3)) ShortName = ReadStreamString(r.S);
    if (r.Has(4)) Group = ReadStreamString(r.S);
    if (r.Has(5)) {
      Clefs = r.ReadBytes(Fields.StaffCount);
      clefsRead = true;
    }
    if (r.Has(6)) Transports = ReadTransportRecords(s);
  });
  // The clefs always match the staff count, and the records their count,
  // whatever a damaged record left.
  if (!clefsRead || Clefs.size() != Fields.StaffCount) Clefs.resize(Fields.StaffCount);
  Fields.TransportCount = static_cast<uint16_t>(Transports.size());
}

void TQSInstrumentDescription::SaveToStream(TStream& s) const {
  TRecordWriter w(s, 6);
  TFields fields = Fields;
  // The counts written come from the vectors, not the fields, so a reload reads exactly as many
  // clefs and records as follow.
  fields.StaffCount = static_cast<uint8_t>(Clefs.size());
  fields.TransportCount = static_cast<uint16_t>(Transports.size());
  WriteBlock(s, [&](TBlockIO& b) { fields.Visit(b); });
  WriteStreamString(s, Name);
  WriteStreamString(s, ShortName);
  WriteStreamString(s, Group);
  s.WriteBytes(Clefs);
  WriteTransportRecords(s, Transports);
  w.Finish();
}

bool SameInstrument(const TQSInstrumentDescription& a, const TQSInstrumentDescription& b) {
  // Names compare with SameText; the group, transports, tablature and accolade fields are left out
  // of the comparison.
  return SameText(a.Name, b.Name) && SameText(a.ShortName, b.ShortName) && a.Fields.Program == b.Fields.Program &&
         a.Fields.Reserved == b.Fields.Reserved && a.Fields.StaffCount == b.Fields.StaffCount &&
         a.Fields.LineCount == b.Fields.LineCount && a.Clefs == b.Clefs;
}

void TQSInstruments::LoadFromStream(TStream& s) { LoadLibrary(*this, s, kInstrumentFormat); }
void TQSInstruments::SaveToStream(TStream& s) const { SaveLibrary(*this, s, kInstrumentFormat); }

TQSInstrumentDescription* TQSInstruments::FindEqual(const TQSInstrumentDescription& description) const {
  // Returns the first equal entry, or null.
  for (const auto& item : Items)
    if (SameInstrument(*item, description)) return item.get();
  return nullptr;
}

std::string TransportFileForLanguage(const std::string& name, const std::string& language) {
  // Both build the language-specific template file name with their own library's extension.
  return LocalizedTemplateName(name, TQSTransports::kExtension, language);
}

std::string InstrumentFileForLanguage(const std::string& name, const std::string& language) {
  return LocalizedTemplateName(name, TQSInstruments::kExtension, language);
}

}  // namespace qs
