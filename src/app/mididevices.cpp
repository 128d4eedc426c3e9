/*
 * Chooses the MIDI ports for the device names kept in the settings and starts the system's volume
 * program. A name that is set but not among the listed devices is reported and replaced: an output
 * by the built-in synthesizer, an input by the first listed device. The test names pass without
 * being listed.
 */
#include "app/mididevices.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "playback/messages.h"
#include "playback/midiports.h"

namespace qs {

namespace {

bool Listed(const std::string& name, const std::vector<std::string>& devices) {
  return std::find(devices.begin(), devices.end(), name) != devices.end();
}

}  // namespace

std::unique_ptr<TMidiOutput> OutputPortFor(const std::string& name, const std::vector<std::string>& devices) {
  // An empty name or the built-in name gives the synthesizer with no report.
  if (name.empty() || name == kBuiltInSynthesizer) return CreateMidiOutput(kBuiltInSynthesizer);
  if (!Listed(name, devices) && name != kTestMidiOutput) {
    ReportPlaybackProblem(TPlaybackMessage::OutputGone, name);
    return CreateMidiOutput(kBuiltInSynthesizer);
  }
  return CreateMidiOutput(name);
}

std::string InputDeviceFor(const std::string& name, const std::vector<std::string>& devices) {
  if (!name.empty() && (Listed(name, devices) || name == kTestMidiInput)) return name;
  if (!name.empty()) ReportPlaybackProblem(TPlaybackMessage::InputGone, name);
  // Empty when no device is listed; an empty name is never reported.
  return devices.empty() ? std::string() : devices.front();
}

std::string SystemVolumeProgram() {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The "<=" lets the folder after the last colon be tried: "a:b" yields "a", then "b".
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    start = end + 1;
    // An empty entry, as in "a::b", is skipped rather than taken as the current folder.
    if (folder.empty()) continue;
    const std::string candidate = folder + "/pavucontrol";
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

bool StartSystemVolumeProgram() {
  const std::string program = SystemVolumeProgram();
  if (program.empty()) return false;
  // Started twice removed, so that it is nobody's child to wait for.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (fork() == 0) {
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // True only when the middle child exited with 0, which does not tell whether the program itself
  // started.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qs
