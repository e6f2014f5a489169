/*
 * Reads the simulated drives from the environment, opens them through a module loaded at run time,
 * and passes their changes to listeners in this process. Listeners add and remove themselves in
 * one list, and a single mutex guards both that list and the delivery of events.
 */
#include "platform/simulated_drives.h"

#include <mutex>
#include <ranges>

#include "platform/module.h"
#include "platform/process.h"
#include "platform/text_case.h"
#include "platform/unicode.h"

namespace vorx::platform {
namespace {

// Recursive, so that a listener may itself change a drive.
std::recursive_mutex listeners_mutex;
// Points at the listener_ member of each living SimulatedDriveListener; that class cannot be
// copied, so the address holds until its destructor takes it out.
std::vector<const std::function<void(const DriveEvent&)>*> listeners;

OpenSimulatedDriveFunction* EntryPoint() {
  // Never unloaded: transports that it made may live until the process ends.
  static const Module* const module = new Module(Module::Load(u"vorxsimdrive.dll"));
  return module->Find<OpenSimulatedDriveFunction>("VorxOpenSimulatedDrive");
}

}  // namespace

std::vector<SimulatedDriveSpec> SimulatedDriveSpecs() {
  constexpr size_t kMediumAt = 2;  // behind the letter and its comma
  const std::u16string value = GetEnvironmentText(FromUtf8(kSimulatedDrivesVariable));
  std::vector<SimulatedDriveSpec> specs;
  for (const auto piece : std::views::split(value, u';')) {
    const std::u16string_view entry(piece.begin(), piece.end());
    const size_t comma = entry.find(u',', kMediumAt);
    // A comma found from index 2 on proves that entry[1] exists, so this test must come first.
    // "E,cd-rw,FILE" has it at 7, which makes the medium the 5 characters from 2. Later commas
    // belong to the file name.
    if (comma == entry.npos || comma + 1 == entry.size() || entry[1] != u',') continue;
    const char16_t letter = ToUpperAscii(entry[0]);
    if (letter < u'A' || letter > u'Z') continue;
    // Numbers count accepted entries only, so a malformed one leaves no gap.
    specs.push_back({.number = static_cast<int>(specs.size()),
                     .letter = static_cast<char>(letter),
                     .medium = ToUtf8(entry.substr(kMediumAt, comma - kMediumAt)),
                     .file = std::u16string(entry.substr(comma + 1))});
  }
  return specs;
}

std::unique_ptr<ScsiTransport> OpenSimulatedDrive(const SimulatedDriveSpec& spec) {
  OpenSimulatedDriveFunction* open = EntryPoint();
  return std::unique_ptr<ScsiTransport>(open ? open(&spec) : nullptr);
}

SimulatedDriveListener::SimulatedDriveListener(std::function<void(const DriveEvent&)> listener)
    : listener_(std::move(listener)) {
  const std::lock_guard lock(listeners_mutex);
  listeners.push_back(&listener_);
}

SimulatedDriveListener::~SimulatedDriveListener() {
  // Posting holds this mutex throughout, so this waits for an event that another thread is
  // delivering.
  const std::lock_guard lock(listeners_mutex);
  std::erase(listeners, &listener_);
}

void PostSimulatedDriveEvent(const DriveEvent& event) {
  const std::lock_guard lock(listeners_mutex);
  // Goes by index because a listener that registers another may move the vector's storage; the new
  // one then hears this event too.
  for (size_t i = 0; i < listeners.size(); ++i) (*listeners[i])(event);
}

}  // namespace vorx::platform
