/*
 * Holds the score model: its page settings, pieces, score items, attached views, layout triggering
 * and undo lists. Setters store a value through Changes and relayout, refresh views or fire a
 * change only when the value really changed. Layout runs through the installed LayoutPass, called
 * by Recalculate; between BeginUpdate-style locking and EndUpdate a request only lowers
 * PendingStartPage, and the outermost EndUpdate runs it. ChangeBegins and Settle track under
 * readLock_ whether the model is settled, and ObjectGoing records freed objects for the layout,
 * gone-watches and every view, whose cursors shift their indices. The default layout pass, note
 * effects and place effects are process-wide hooks kept in function-local statics.
 */
#include "score/score.h"

#include <algorithm>
#include <exception>

#include "base/mathutil.h"
#include "platform/gui.h"
#include "score/measure.h"
#include "score/pageobjects.h"
#include "score/part.h"
#include "score/piece.h"
#include "score/tree.h"

namespace qs {

namespace {
// Stores value in field; false when it was already there.
template <class T>
bool Changes(T& field, const T& value) {
  // An equal value leaves the field untouched and returns false, so a setter called with the
  // current value does no relayout, refresh or change event.
  if (field == value) return false;
  field = value;
  return true;
}

// A single pass shared by the process; each score copies it into its own LayoutPass when
// constructed.
TQSScore::TLayoutPass& DefaultLayoutPass() {
  static TQSScore::TLayoutPass pass;
  return pass;
}
}  // namespace

void TQSScore::SetDefaultLayoutPass(TLayoutPass pass) { DefaultLayoutPass() = std::move(pass); }

namespace {
// Note and place effects are one hook each for all scores, installed through SetNoteEffects and
// SetPlaceEffects.
TQSScore::TNoteEffects& NoteEffects() {
  static TQSScore::TNoteEffects effects;
  return effects;
}
TQSScore::TPlaceEffects& InstalledPlaceEffects() {
  static TQSScore::TPlaceEffects effects;
  return effects;
}
}  // namespace

void TQSScore::SetNoteEffects(TNoteEffects effects) { NoteEffects() = std::move(effects); }
void TQSScore::SetPlaceEffects(TPlaceEffects effects) { InstalledPlaceEffects() = std::move(effects); }
const TQSScore::TPlaceEffects& TQSScore::PlaceEffects() { return InstalledPlaceEffects(); }

// Without an installed hook no effects are computed and the answer is false.
bool TQSScore::CalcNoteEffects(TQSItem* item) { return NoteEffects() ? NoteEffects()(*this, item) : false; }

// The visiting order and widths are the stored settings block: moving, adding or widening a field
// shifts every later one, and the reserved arrays keep the bytes between fields in place.
// ViewStyle is visited as one byte through its storage.
void TQSScoreSettings::VisitSettings(TBlockIO& b) {
  b.I32(Scale);
  b.Bool(Optimization);
  b.Bytes(SettingsReserved5);
  b.I32(NoteInterval);
  b.I32(StemLength);
  b.U8(reinterpret_cast<uint8_t&>(ViewStyle));
  b.U8(Align);
  b.U8(AutoJoin);
  b.U8(HorzAlign);
  b.U8(VertAlign);
  b.U8(PrintEmptyMeasures);
  b.U8(PrintEmptyLines);
  b.U8(PrintMeasureNumbers);
  b.I32(PageCount);
  b.Bytes(SettingsReserved36);
  // Sixteen bits here, which is why SetEmptyPages clamps its int to the int16 range.
  b.I16(EmptyPages);
  b.I16(Spacing1);
  b.U16(Spacing2);
  b.U16(Spacing3);
  b.U16(Spacing4);
  b.U16(Spacing5);
  b.Bytes(SettingsReserved50);
}

// ---------------------------------------------------------------- lifetime

TQSScore::TQSScore() : Page(this) {
  drumByKey_.fill(-1);
  // A pass installed by SetDefaultLayoutPass after this point does not reach a score already
  // built.
  LayoutPass = DefaultLayoutPass();
  // A first pass: with no pieces it only resets the layout state.
  Recalculate(0, -1);
}

TQSScore::~TQSScore() {
  // Pieces go before the page and the layout records. The views are not
  // ours: each detaches itself when it goes, and one that outlives the
  // score is told that it has none.
  Description.Clear();
  ClearPieces();
  ClearItems();
  // With Score cleared, a view destroyed later skips DetachWindow instead of reaching into this
  // freed score.
  for (TQSWindowLink* view : windows_) view->Score = nullptr;
  windows_.clear();
  ClearLayout();
  ClearUndo();
  ClearRedo();
  ClearDrumInstruments();
  ClearDrumMap();
  ClearUserSymbols();
}

// Any exception from the handler is swallowed, so noexcept callers such as ObjectGoing can notify
// the host without terminating.
void TQSScore::FireQuietly(const TNotifyEvent& event, TObject* sender) noexcept {
  try {
    Fire(event, sender);
  } catch (...) {
    // The host's handler failed; the model goes on.
  }
}

// Paired with Settle: settlings_ rises only on the step from unsettled to settled, so
// ChangeBegins, Settle, Settle counts one settling, not two.
void TQSScore::ChangeBegins() noexcept {
  std::lock_guard lock(readLock_);
  settled_ = false;
}

void TQSScore::Settle() noexcept {
  std::lock_guard lock(readLock_);
  if (!settled_) ++settlings_;
  settled_ = true;
}

// Nothing happens while an update lock or a layout pass is open. The inner scope releases
// readLock_ before Recalculate, whose pass takes it again through LayoutBegins and Settle.
// Outdated layout with no pass installed stays unsettled.
void TQSScore::SettleBeforeReading() {
  if (updateCount_ > 0 || layoutRunning_ > 0) return;
  {
    std::lock_guard lock(readLock_);
    if (settled_) return;
  }
  if ((layoutOutdated_ || PendingStartPage >= 0) && LayoutPass)
    Recalculate(0);
  else if (!layoutOutdated_)
    Settle();
}

// layoutOutdated_ is cleared at the start, so an object going during the pass sets it again and
// LayoutEnds then does not settle. layoutRunning_ counts nested passes.
void TQSScore::LayoutBegins() noexcept {
  ChangeBegins();
  layoutOutdated_ = false;
  ++layoutRunning_;
}

// The counter drops on failure too, keeping it balanced; only the outermost completed pass forgets
// the gone objects.
void TQSScore::LayoutEnds(bool completed) noexcept {
  // A pass that failed leaves the settling to the next one.
  if (--layoutRunning_ == 0 && completed) {
    goneSinceLayout_.clear();
    goneUncounted_ = false;
    if (!layoutOutdated_) Settle();
  }
}

// Once recording failed, every object is answered as gone, erring on the side of not trusting a
// layout record.
bool TQSScore::WentSinceLayout(const TObject* object) const {
  return goneUncounted_ || goneSinceLayout_.count(object) > 0;
}

// Freed objects are recorded only while some pages are laid out. If the set cannot grow, it is
// dropped and goneUncounted_ stands for all objects. Gone-watches hear the object before the
// views, then the host is told.
void TQSScore::ObjectGoing(TObject* object) noexcept {
  ChangeBegins();
  layoutOutdated_ = true;
  if (LaidOutPages > 0 && !goneUncounted_) {
    try {
      goneSinceLayout_.insert(object);
    } catch (...) {
      goneUncounted_ = true;
      goneSinceLayout_.clear();
    }
  }
  for (TQSGoneWatch* watch : goneWatches_) watch->Heard(object);
  for (TQSWindowLink* view : windows_) {
    try {
      view->ObjectGoing(object);
    } catch (...) {
      // A view that cannot follow has cleared itself; the removal goes on.
    }
  }
  FireQuietly(OnDeleteItem, object);
}

// The watch registers for its whole life; its destructor reaches score_, so the score must outlive
// it.
TQSGoneWatch::TQSGoneWatch(TQSScore& score) : score_(score) { score_.goneWatches_.push_back(this); }

TQSGoneWatch::~TQSGoneWatch() { std::erase(score_.goneWatches_, this); }

// Same fallback as the score: a failed insert turns the watch into one that counts nothing and
// holds nothing.
void TQSGoneWatch::Heard(const TObject* object) noexcept {
  if (uncounted_) return;
  try {
    gone_.insert(object);
  } catch (...) {
    uncounted_ = true;
    gone_.clear();
  }
}

// Without a host handler the answer is 64.
int TQSScore::GetDinamics(int itemType, int kind) {
  return OnGetDinamics ? OnGetDinamics(this, itemType, kind) : 64;
}

// Without a host handler value1 and value2 are left as passed in and the answer is false.
bool TQSScore::GetTerms(int kind, const std::vector<std::string>& text, int& value1, int& value2) {
  return OnGetTerms ? OnGetTerms(this, kind, text, value1, value2) : false;
}

// ---------------------------------------------------------------- settings

void TQSScore::Relayout(bool changed) {
  Recalculate(0, -1);
  RefreshWindows();
  if (changed) FireChanged(this);
}

void TQSScore::SetOptimization(bool value) { Optimization = value; }

void TQSScore::SetScale(int value) {
  if (Changes(Scale, value)) Relayout(true);
}

void TQSScore::SetAutoJoin(uint8_t value) {
  if (Changes(AutoJoin, value)) FireChanged(this);
}

void TQSScore::SetNoteInterval(int value) {
  if (Changes(NoteInterval, value)) Relayout(false);
}

void TQSScore::SetStemLength(int value) { StemLength = value; }

// A failure validating the cursor is held back so the cursor is shown again, the view's markers
// and buttons are updated and the layout runs before the error is rethrown.
void TQSScore::SetViewStyle(TQSViewStyle value) {
  if (!Changes(ViewStyle, value)) return;
  std::exception_ptr failure;
  if (TQSWindowLink* view = ActiveWindow()) {
    view->ClearSelection();
    view->ShowCursor(false);
    try {
      view->ValidateCursor(false);
    } catch (...) {
      failure = std::current_exception();
    }
    view->ShowCursor(true);
    view->RefreshRulerMarkers();
    view->UpdatePageButtons();
    view->DoActiveChanged(CurrentVoice());
  }
  Relayout(false);
  if (failure) std::rethrow_exception(failure);
}

void TQSScore::SetAlign(uint8_t value) {
  // While loading the value is stored but neither laid out nor reported as a change.
  if (Changes(Align, value) && !Loading) Relayout(true);
}

void TQSScore::SetHorzAlign(uint8_t value) {
  if (Changes(HorzAlign, value)) Relayout(true);
}

void TQSScore::SetVertAlign(uint8_t value) {
  if (Changes(VertAlign, value)) Relayout(true);
}

void TQSScore::SetPageCount(int value) {
  if (Changes(PageCount, value)) Relayout(true);
}

void TQSScore::SetEmptyPages(int value) {
  // An out-of-range value is clamped first: 40000 is stored as 32767, and a repeated call with
  // 40000 then finds no change.
  if (Changes(EmptyPages, static_cast<int16_t>(std::clamp(value, -32768, 32767)))) Relayout(true);
}

void TQSScore::SetNoteNames(const std::string& value) {
  if (Changes(NoteNames, value)) RefreshWindows();
}

void TQSScore::SetFlazholetName(const std::string& value) {
  if (Changes(FlazholetName, value)) RefreshWindows();
}

void TQSScore::SetInsertName(const std::string& value) {
  if (Changes(InsertName, value)) RefreshWindowButtonBars();
}

void TQSScore::SetOverwriteName(const std::string& value) {
  if (Changes(OverwriteName, value)) RefreshWindowButtonBars();
}

void TQSScore::SetAutoPages(bool value) { AutoPages = value; }
void TQSScore::SetAutoEffect(bool value) { AutoEffect = value; }
void TQSScore::SetAutoVelocity(bool value) { AutoVelocity = value; }

void TQSScore::SetAutoLyric(bool value) {
  if (Changes(AutoLyric, value)) Relayout(true);
}

void TQSScore::SetAddState(TQSAddState value) {
  if (Changes(AddState, value)) RefreshWindowButtonBars();
}

// Half a line space in screen pixels, without Scale: a line space of 18 at 96 pixels per inch
// gives 96 × 18 / 254 / 2 ≈ 3.4 before RoundPixels.
int TQSScore::HalfSpacePixels() const {
  const long double lineSpace = Page.Tenths(TQSPage::dLineSpace).Value();
  return RoundPixels(ScreenPixelsPerInch() * lineSpace / 254.0L / 2.0L, kMaxPagePixels);
}

// Four line spaces plus the staff interval, scaled by Scale percent: line space 18, interval 100,
// Scale 100 at 96 pixels per inch give 172 × 96 / 254 ≈ 65 pixels.
int TQSScore::StaffDistancePixels() const {
  const long double lineSpace = Page.Tenths(TQSPage::dLineSpace).Value();
  const long double interval = Page.Tenths(TQSPage::dInterval).Value();
  return RoundPixels((4 * lineSpace + interval) * Scale / 100.0L * ScreenPixelsPerInch() / 254.0L, kMaxPagePixels);
}

// ---------------------------------------------------------------- pieces

TQSPiece* TQSScore::GetPiece(int index) const { return At(pieces_, index); }

// While registration is suspended the piece is not listed and no event fires.
void TQSScore::AppendPiece(TQSPiece* piece) {
  if (RegistrationSuspended) return;
  ChangeBegins();
  AppendNumbered(pieces_, piece);
  FireAddItemQuietly(piece);
}

// ObjectGoing runs first, while the piece is still listed at its index, so views can find it and
// shift their cursor indices; removing first would make Listed fail.
void TQSScore::RemovePiece(TQSPiece* piece) {
  ObjectGoing(piece);
  RemoveNumbered(pieces_, piece);
}

TQSPiece* TQSScore::NewPiece() {
  auto* piece = new TQSPiece(this);
  // The pass starts at the last laid-out page: with 5 pages laid out it starts at page 4, with
  // none at page 0.
  Recalculate(std::max(0, LaidOutPages - 1), -1);
  RefreshWindows();
  return piece;
}

void TQSScore::RenumberPieces() { Renumber(pieces_); }

void TQSScore::ClearPieces() { FreeAll(pieces_); }

// ---------------------------------------------------------------- score items

void TQSScore::AddItem(TQSItem* item) {
  // Adding honours RegistrationSuspended; removing does not.
  if (!RegistrationSuspended) Items.Add(item);
}

void TQSScore::RemoveItem(TQSItem* item) { Items.Remove(item); }

TQSScore* TQSScore::ItemsGoingTo() const { return const_cast<TQSScore*>(this); }

// ---------------------------------------------------------------- views

TQSWindowLink::~TQSWindowLink() {
  if (Score) Score->DetachWindow(this);
}

// An item with no layout link, or a null item, passes null to the view.
void TQSWindowLink::EditItemTextOf(TQSItem* item) { EditItemText(item ? item->LayoutLink : nullptr); }

namespace {

// Whether the object is still in its owner's list, and that owner in its
// own up to the score: a container freed whole takes its list away first,
// and then nothing after its children moves.
bool Listed(const TQSScore* score, const TQSPiece* piece) {
  return piece && score && score->GetPiece(piece->Index) == piece;
}
bool Listed(const TQSScore* score, const TQSPart* part) {
  return part && Listed(score, part->Piece()) && part->Piece()->GetPart(part->Index) == part;
}
bool Listed(const TQSScore* score, const TQSStaff* staff) {
  return staff && Listed(score, staff->Part()) && staff->Part()->GetStaff(staff->Index) == staff;
}
bool Listed(const TQSScore* score, const TQSVoice* voice) {
  return voice && Listed(score, voice->Staff()) && voice->Staff()->GetVoice(voice->Index) == voice;
}

}  // namespace

// Each kept place is adjusted only for an object in the same container as its own index: with the
// cursor on part 3, removing part 1 moves it to part 2, while removing part 3 itself leaves it at
// 3.
void TQSWindowLink::ObjectGoing(TObject* object) {
  if (PlayControl) PlayControl->ObjectGoing(object);
  // One index less where an earlier sibling in the position's container goes.
  auto shift = [](int32_t& index, int going) {
    if (going < index) --index;
  };
  // The cursor, and the playhead and the place kept while it follows
  // playback, alike.
  for (TQSCursorPosition* place : {&CursorPosition, &playhead_, &followStart_}) {
    TQSCursorPosition& c = *place;
    // A failed cast gives null, which Listed rejects, so the next kind is tried.
    if (auto* piece = dynamic_cast<TQSPiece*>(object); Listed(Score, piece)) {
      shift(c.Piece, piece->Index);
    } else if (auto* part = dynamic_cast<TQSPart*>(object); Listed(Score, part)) {
      if (part->Piece()->Index == c.Piece) shift(c.Part, part->Index);
    } else if (auto* staff = dynamic_cast<TQSStaff*>(object); Listed(Score, staff)) {
      const TQSPart* owner = staff->Part();
      if (owner->Piece()->Index == c.Piece && owner->Index == c.Part) shift(c.Staff, staff->Index);
    } else if (auto* voice = dynamic_cast<TQSVoice*>(object); Listed(Score, voice)) {
      const TQSStaff* owner = voice->Staff();
      if (owner->Part()->Piece()->Index == c.Piece && owner->Part()->Index == c.Part && owner->Index == c.Staff)
        shift(c.Voice, voice->Index);
    }
  }
}

void TQSWindowLink::BeginFollow() {
  following_ = true;
  playheadShown_ = false;
  // The cursor at the start is kept so that EndFollow can tell whether the user moved it during
  // playback.
  followStart_ = CursorPosition;
}

// Ignored unless following; only page, piece, measure and tick are taken, and part, staff and
// voice stay those of the cursor.
void TQSWindowLink::MovePlayhead(int page, int piece, int measure, int tick) {
  if (!following_) return;
  playheadShown_ = true;
  playhead_.Page = page;
  playhead_.Piece = piece;
  playhead_.Measure = measure;
  playhead_.Tick = tick;
}

TQSCursorPosition TQSWindowLink::ShownPlace() const {
  // Before the playhead has been moved once, the shown place is the cursor itself.
  if (!following_ || !playheadShown_) return CursorPosition;
  TQSCursorPosition shown = CursorPosition;
  shown.Page = playhead_.Page;
  shown.Piece = playhead_.Piece;
  shown.Measure = playhead_.Measure;
  shown.Tick = playhead_.Tick;
  // The musician's part, staff and voice, where the playhead's piece has
  // them.
  const TQSPiece* piece = Score ? Score->GetPiece(shown.Piece) : nullptr;
  const TQSPart* part = piece ? piece->GetPart(shown.Part) : nullptr;
  const TQSStaff* staff = part ? part->GetStaff(shown.Staff) : nullptr;
  // Part, staff and voice fall back to 0 when the playhead's piece lacks them, so the result
  // always names existing containers or index 0.
  if (!part) shown.Part = 0;
  if (!staff) shown.Staff = 0;
  if (!staff || !staff->GetVoice(shown.Voice)) shown.Voice = 0;
  return shown;
}

void TQSWindowLink::EndFollow() {
  if (!following_) return;
  const bool shown = playheadShown_;
  ShowCursor(false);
  // Read while following_ is still set; afterwards ShownPlace would answer the cursor, not the
  // playhead.
  const TQSCursorPosition played = ShownPlace();
  // The cursor takes the played place only if it still stands where following began and no command
  // waits.
  const bool takesPlayhead = CursorPosition == followStart_ && !CommandWaits();
  following_ = playheadShown_ = false;
  if (takesPlayhead) {
    CursorPosition = played;
    ValidateCursor(false);
  }
  ShowCursor(true);
  // On the nearest event of the musician's staff and voice.
  if (takesPlayhead) SetCursorTick(NearestEventTick(CursorPosition.Tick));
  if (!shown) return;
  ScrollToCursor();
  RefreshRulerMarkers();
  UpdatePageButtons();
}

TQSWindowLink* TQSScore::GetWindow(int index) const { return At(windows_, index); }

void TQSScore::AttachWindow(TQSWindowLink* window) {
  // Null and already attached views are ignored; the first attached view becomes the active one.
  if (!window || std::find(windows_.begin(), windows_.end(), window) != windows_.end()) return;
  windows_.push_back(window);
  window->Score = this;
  if (activeWindow_ < 0) activeWindow_ = 0;
}

// activeWindow_ is left as it was; ActiveWindow clamps it on its next call, so with 3 views and
// index 2 active, detaching one makes index 1 active.
void TQSScore::DetachWindow(TQSWindowLink* window) {
  auto it = std::find(windows_.begin(), windows_.end(), window);
  if (it == windows_.end()) return;
  windows_.erase(it);
  window->Score = nullptr;
}

TQSWindowLink* TQSScore::ActiveWindow() {
  if (windows_.empty()) return nullptr;
  // Clamping here also turns the -1 that SetActiveWindow stores for an unknown view into 0 while
  // views exist.
  activeWindow_ = Clamp(activeWindow_, 0, WindowCount() - 1);
  return windows_[static_cast<size_t>(activeWindow_)];
}

void TQSScore::SetActiveWindow(TQSWindowLink* window) {
  const bool markerDrawn = NavigatorMarkerDrawn;
  if (markerDrawn)
    if (TQSWindowLink* old = GetWindow(activeWindow_)) old->DrawNavigatorMarker(false);
  auto it = std::find(windows_.begin(), windows_.end(), window);
  // An unknown view leaves no view active until ActiveWindow clamps the index again.
  activeWindow_ = it == windows_.end() ? -1 : static_cast<int>(it - windows_.begin());
  if (markerDrawn && activeWindow_ >= 0) windows_[static_cast<size_t>(activeWindow_)]->DrawNavigatorMarker(true);
  Fire(OnActiveWindowChanged, this);
  LayOutShownPart();
}

// Only in part view with an active view; indices are clamped into range, and with no pieces piece
// and part both become 0.
bool TQSScore::PartViewShows(int& piece, int& part) {
  TQSWindowLink* view = ActiveWindow();
  if (ViewStyle != TQSViewStyle::vsPart || !view) return false;
  piece = std::clamp(view->CursorPosition.Piece, 0, std::max(PieceCount() - 1, 0));
  const TQSPiece* shown = GetPiece(piece);
  part = std::clamp(view->CursorPosition.Part, 0, std::max(shown ? shown->PartCount() - 1 : 0, 0));
  return true;
}

void TQSScore::LayOutShownPart() {
  int piece = 0, part = 0;
  if (Loading || LayingOut() || !PartViewShows(piece, part)) return;
  const TQSPiece* shown = GetPiece(piece);
  // A part already laid out for this piece needs no new pass.
  if (!shown || (shown->LastLaidOutMeasure >= 0 && shown->LaidOutPart == part)) return;
  Recalculate(0, -1);
  RefreshWindows();
}

void TQSScore::RefreshWindows() {
  for (TQSWindowLink* w : windows_) w->InvalidatePages();
}

void TQSScore::RefreshWindowsFrom(int firstPage) {
  for (TQSWindowLink* w : windows_) w->InvalidatePagesFrom(firstPage);
}

void TQSScore::RefreshWindowRulers() {
  for (TQSWindowLink* w : windows_) w->InvalidateRulers();
}

void TQSScore::RefreshWindowButtonBars() {
  for (TQSWindowLink* w : windows_) w->InvalidateButtonBar();
}

void TQSScore::ClearSelections() {
  for (TQSWindowLink* w : windows_) w->ClearSelection();
}

// ---------------------------------------------------------------- cursor

TQSPiece* TQSScore::CurrentPiece() {
  // Each Current step yields null when its index is out of range; a non-null result above it
  // guarantees ActiveWindow is non-null below.
  TQSWindowLink* view = ActiveWindow();
  return view ? GetPiece(view->CursorPosition.Piece) : nullptr;
}

TQSPart* TQSScore::CurrentPart() {
  TQSPiece* piece = CurrentPiece();
  return piece ? piece->GetPart(ActiveWindow()->CursorPosition.Part) : nullptr;
}

TQSStaff* TQSScore::CurrentStaff() {
  TQSPart* part = CurrentPart();
  return part ? part->GetStaff(ActiveWindow()->CursorPosition.Staff) : nullptr;
}

TQSVoice* TQSScore::CurrentVoice() {
  TQSStaff* staff = CurrentStaff();
  return staff ? staff->GetVoice(ActiveWindow()->CursorPosition.Voice) : nullptr;
}

TQSColumn* TQSScore::CurrentColumn() {
  TQSPiece* piece = CurrentPiece();
  return piece ? piece->GetColumn(ActiveWindow()->CursorPosition.Measure) : nullptr;
}

TQSMeasure* TQSScore::CurrentMeasure() {
  TQSPart* part = CurrentPart();
  return part ? part->GetMeasure(ActiveWindow()->CursorPosition.Measure) : nullptr;
}

TQSMeasure* TQSScore::EnsureMeasure(int index) {
  TQSPart* part = CurrentPart();
  if (!part) return nullptr;
  // A negative index means the cursor's measure; if that is negative too, nothing is returned.
  if (index < 0) index = ActiveWindow()->CursorPosition.Measure;
  if (index < 0) return nullptr;
  return EnsureChild(*part, part->MeasureList(), index);
}

TQSColumn* TQSScore::EnsureColumn(int index) {
  TQSPiece* piece = CurrentPiece();
  if (!piece) return nullptr;
  if (index < 0) index = ActiveWindow()->CursorPosition.Measure;
  if (index < 0) return nullptr;
  return EnsureChild(*piece, piece->ColumnList(), index);
}

bool TQSScore::HasBookmark(int index) {
  TQSWindowLink* view = ActiveWindow();
  return view && view->HasBookmark(index);
}

void TQSScore::SetBookmark(int index) {
  if (TQSWindowLink* view = ActiveWindow()) view->SetBookmark(index);
}

void TQSScore::GotoBookmark(int index) {
  if (TQSWindowLink* view = ActiveWindow()) view->GotoBookmark(index);
}

void TQSScore::SelectSymbols(int scope) {
  SymbolSelectScope = static_cast<uint8_t>(scope);
  if (TQSWindowLink* view = ActiveWindow()) view->SelectAll(scope);
}

void TQSScore::SelectDesignItems(bool allPages) {
  if (TQSWindowLink* view = ActiveWindow()) view->SelectAllPageObjects(allPages);
}

int TQSScore::MaxFretCount() const {
  int most = 0;
  for (const TQSPiece* piece : pieces_)
    for (int p = 0; p < piece->PartCount(); ++p)
      for (int s = 0; s < piece->GetPart(p)->StaffCount(); ++s)
        most = std::max<int>(most, piece->GetPart(p)->GetStaff(s)->Fields.FretCount);
  // With no pieces, or every staff at a fret count of 0, the answer is 255.
  return most == 0 ? 255 : most;
}

// ---------------------------------------------------------------- layout

void TQSScore::EndUpdate() {
  // Only the outermost EndUpdate does the deferred work; counting down to zero (and any unpaired
  // extra call) resets the count to 0.
  if (updateCount_ > 1) {
    --updateCount_;
    return;
  }
  updateCount_ = 0;
  // One pass from the lowest page asked for under the lock, then each view repaints what it marked
  // pending.
  if (PendingStartPage >= 0) Recalculate(PendingStartPage, -1);
  for (TQSWindowLink* w : windows_) {
    if (w->PagesRepaintPending) w->InvalidatePagesFrom(w->PagesRepaintFrom);
    if (w->RulersRepaintPending) w->InvalidateRulers();
  }
  // What changed under the lock needs no layout, or has it now; what went
  // without one waits for the next pass.
  if (!layoutRunning_ && !layoutOutdated_ && PendingStartPage < 0) Settle();
}

void TQSScore::EndUpdateAfterFailedRead() {
  // A damaged file may ask for a layout as costly as any score's; a file
  // that could not be read is not laid out while its error passes.
  PendingStartPage = -1;
  LaidOutPages = 0;
  layoutOutdated_ = false;
  for (TQSWindowLink* w : windows_) w->LayoutChanged();
  EndUpdate();
}

void TQSScore::Recalculate(int fromPage, int /*unused*/) {
  // No layout while loading; a negative start page is taken as page 0.
  if (Loading) return;
  fromPage = std::max(0, fromPage);
  if (updateCount_ > 0) {
    // Several requests under the lock: the lowest page wins, so that no
    // page before the start keeps records of objects freed meanwhile.
    if (PendingStartPage < 0 || fromPage < PendingStartPage) PendingStartPage = fromPage;
    return;
  }
  if (LayoutPass) {
    LayoutBegins();
    try {
      LayoutPass(*this, fromPage);
    } catch (...) {
      // LayoutEnds(false) keeps layoutRunning_ balanced and leaves the gone records; the pending
      // page is not cleared when the pass throws.
      LayoutEnds(false);
      throw;
    }
    LayoutEnds(true);
  }
  PendingStartPage = -1;
}

void TQSScore::RecalculateEdited(int fromPage, int piece, int lastMeasure) {
  // Only a pass run now is told: a deferred one may also lay out for
  // changes made after this edit.
  if (updateCount_ == 0) EditedMeasures = {piece, lastMeasure};
  try {
    Recalculate(fromPage, -1);
  } catch (...) {
    EditedMeasures = {};
    throw;
  }
  EditedMeasures = {};
}

void TQSScore::RecalculatePiece(int pieceIndex) {
  // A piece may begin below the end of the one before, on that piece's
  // page: a pass from the first page that begins with it would leave the
  // piece's first systems as they were. A page that ended a piece and
  // turned to the next without a measure of it (NextMeasure 0) does not
  // hold that next one.
  const auto holds = [pieceIndex](const TQSCalcPage& page) {
    // A page starting with piece 2 and one piece change covers pieces 2 and 3; piece 3 counts only
    // if the page holds some of its measures, that is NextMeasure > 0. A piece no page holds
    // causes no pass.
    const int first = page.FirstPiece, last = first + page.PieceChanges;
    if (pieceIndex < first || pieceIndex > last) return false;
    return pieceIndex == first || pieceIndex < last || page.NextMeasure > 0;
  };
  for (int i = 0; i < LaidOutPages; ++i) {
    const TQSCalcPage* page = LayoutPages.At(static_cast<size_t>(i));
    if (page && holds(*page)) {
      Recalculate(i, -1);
      return;
    }
  }
}

void TQSScore::ClearLayout() {
  // Every piece forgets its layout and visits, the page records are freed and the gone-object
  // records restart empty.
  ChangeBegins();
  for (TQSPiece* piece : pieces_) {
    piece->ForgetLayout();
    piece->Visits.clear();
  }
  LayoutPages.Free();
  LaidOutPages = 0;
  layoutOutdated_ = false;
  goneSinceLayout_.clear();
  goneUncounted_ = false;
}

// Returns the index before the first timed item that lies later, or at the same time on a later
// staff or voice (any voice when the measure takes all voices): items at time 0 on voices 0 and 2
// put a voice 1 item at time 0 between them. Untimed items never decide; no match gives the item
// count.
int TQSScore::FindItemInsertIndex(const TQSMeasure& measure, int staffVoice, int position, int startIndex) {
  const int count = measure.ItemCount();
  const bool allVoices = measure.AllVoices();
  const int staff = StaffOf(uint8_t(staffVoice));
  const int voice = VoiceOf(uint8_t(staffVoice));
  for (int i = std::max(0, startIndex); i < count; ++i) {
    const TQSItem* item = measure.GetItem(i);
    if (!IsTimedItem(*item)) continue;
    const int pos = item->TimePosition();
    const int itemStaff = StaffOf(uint8_t(item->StaffVoice()));
    const int itemVoice = VoiceOf(uint8_t(item->StaffVoice()));
    if (pos > position) return i;
    if (pos == position && (allVoices || itemStaff > staff || (itemStaff == staff && itemVoice > voice))) return i;
  }
  return count;
}

// ---------------------------------------------------------------- copy

void TQSScore::Assign(const TObject& source) {
  const auto* src = dynamic_cast<const TQSScore*>(&source);
  // A source of another class goes to RaiseAssignError.
  if (!src) RaiseAssignError(source.ClassName(), ClassName());
  Locked([&] {
    Page.Assign(src->Page);
    ClearPieces();
    ClearItems();
    // Settings are copied into the fields directly, not through the setters, so no per-field
    // relayout or change event fires.
    Scale = src->Scale;
    ViewStyle = src->ViewStyle;
    Align = src->Align;
    AutoJoin = src->AutoJoin;
    HorzAlign = src->HorzAlign;
    VertAlign = src->VertAlign;
    PrintEmptyMeasures = src->PrintEmptyMeasures;
    PrintEmptyLines = src->PrintEmptyLines;
    PrintMeasureNumbers = src->PrintMeasureNumbers;
    EmptyPages = src->EmptyPages;
    // Each copied piece is a new piece of this score, then takes the source's contents.
    for (TQSPiece* piece : src->pieces_) NewPiece()->Assign(*piece);
    SetDrumInstruments(src->DrumInstruments);
    for (TQSItem* item : src->Items)
      if (TQSItem* copy = CreateItemByKind(item->ItemType, this)) copy->Assign(*item);
  });
}

// ---------------------------------------------------------------- undo

void TQSScore::ClearUndo() {
  // The entry step is dropped before the list it may point into is emptied.
  entryStep_ = nullptr;
  while (!UndoList.empty()) UndoList.pop_back();
}

void TQSScore::ClearRedo() {
  while (!RedoList.empty()) RedoList.pop_back();
}

}  // namespace qs
