/*
 * Turns playback problems into catalogue texts, and reports each problem other than a stopped
 * recording only once per run, either to a handler or to the standard error stream.
 */
#include "playback/messages.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "uikit/catalogue.h"

namespace qs {

namespace {

// Guards reported, which every thread that reports problems shares.
std::mutex reportedLock;
std::set<TPlaybackMessage> reported;
// The counter is per thread, so a quiet scope on one thread does not silence another; it is a
// count, so scopes can nest.
thread_local int quiet = 0;

}  // namespace

std::function<void(const std::string& text)> PlaybackMessageHandler;
std::string PlaybackMessageLanguage;

std::string PlaybackMessageText(TPlaybackMessage message, const std::string& language) {
  switch (message) {
    case TPlaybackMessage::NoSoundFont: return CatalogueText(TMessageId::NoSoundFont, language);
    case TPlaybackMessage::NoAudioOutput: return CatalogueText(TMessageId::NoAudioOutput, language);
    case TPlaybackMessage::OutputPortFailed: return CatalogueText(TMessageId::OutputPortFailed, language);
    case TPlaybackMessage::NoInputPort: return CatalogueText(TMessageId::NoInputPort, language);
    case TPlaybackMessage::InputPortFailed: return CatalogueText(TMessageId::InputPortFailed, language);
    case TPlaybackMessage::OutputGone: return CatalogueText(TMessageId::MidiOutputGone, language);
    case TPlaybackMessage::InputGone: return CatalogueText(TMessageId::MidiInputGone, language);
    case TPlaybackMessage::RecordingStopped: return CatalogueText(TMessageId::RecordingStopped, language);
  }
  // Reached only for a value outside the enumeration, which has no text.
  return {};
}

TQuietPlaybackProblems::TQuietPlaybackProblems() { ++quiet; }
TQuietPlaybackProblems::~TQuietPlaybackProblems() { --quiet; }

void ReportPlaybackProblem(TPlaybackMessage message, const std::string& detail) {
  // The quiet check comes before the set, so a problem met while quiet is not recorded and can
  // still show later.
  if (quiet > 0) return;
  // A missing device is said once; a recording that stopped, each time.
  if (message != TPlaybackMessage::RecordingStopped) {
    std::lock_guard lock(reportedLock);
    // insert fails for a kind that has already been shown.
    if (!reported.insert(message).second) return;
  }
  std::string text = PlaybackMessageText(message, PlaybackMessageLanguage);
  // Only the first "%s" is replaced.
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, detail);
  if (PlaybackMessageHandler)
    PlaybackMessageHandler(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

void ResetPlaybackProblems() {
  std::lock_guard lock(reportedLock);
  reported.clear();
}

}  // namespace qs
