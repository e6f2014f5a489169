/*
 * Gives a test its side of a simulated recorder, while the platform's module answers the commands.
 * The two meet in a stored state: a member that changes the drive does so in a function passed to
 * Update(), which opens a Store for the drive's number and disc file. The constructor writes the
 * disc file, stores the first state and then adds the drive to an environment variable, from which
 * child processes learn of it. The destructor marks the state as gone and takes the entry out
 * again.
 */
#include "tests/support/simulated_drive/simulated_drive.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/flags.h"
#include "platform/optical_drives.h"
#include "platform/unicode.h"
#include "tests/support/environment.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/device/cd_layout.h"
#include "tests/support/simulated_drive/device/commands.h"

namespace vorx::test {
namespace {

constexpr char kFirstLetter = 'E';
constexpr char kDiscFile[] = "disc.img";

// Its size is the number of the next drive, and a drive that ends removes the last entry. This is
// why drives must be destroyed in reverse.
std::vector<std::string> entries;  // of the variable, one for each living drive
std::atomic<int> removed_discs;

// With two drives: "E,empty,PATH;F,empty,PATH".
std::string VariableValue() {
  std::string value;
  for (const std::string& entry : entries) value += (value.empty() ? "" : ";") + entry;
  return value;
}

// Has to follow each change of the entries, or programs started later see the old list.
void PublishDrives() { SetEnvironmentText(platform::kSimulatedDrivesVariable, VariableValue()); }

// Pads with zeros on the left: Hex(5, 2) gives "05".
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace

// It is const because the state lies outside the object. The medium "empty" does no harm here,
// since the constructor has already stored a state made from the real medium.
void SimulatedDrive::Update(const auto& change) const {
  Store({number_, letter(), "empty", File()}).Update(change);
}

// The number is taken before the entry is added, so the first drive gets 0. The image must be in
// the file before the Store opens it, and the variable comes last, so that it names a drive that
// is ready.
SimulatedDrive::SimulatedDrive(std::string_view medium, std::string_view image)
    : number_(entries.size()) {
  folder_.Write(kDiscFile, image);
  // The change does nothing: this call is there to store the state of the given medium.
  Store({number_, letter(), std::string(medium), File()}).Update([](DriveState&) {});
  entries.push_back(letter() + std::string(",empty,") + ToUtf8(File()));
  PublishDrives();
}

SimulatedDrive::~SimulatedDrive() {
  // A drive made later under the same number is another: whoever still holds this one open (the
  // library keeps a handle of each drive from its start to its end) must learn that it is gone,
  // and open the number anew, rather than go on with this disc.
  try {
    // The members outlive this body, so the folder with the disc file still exists here. A
    // transport that is opened on a state marked as gone is refused as if it were unplugged.
    Update([](DriveState& drive) { drive.gone = true; });
  } catch (const std::exception&) {
    // No handle can read a state that cannot be opened either.
  }
  entries.pop_back();
  PublishDrives();
}

char SimulatedDrive::letter() const { return kFirstLetter + number_; }
int SimulatedDrive::host() const { return platform::HostOfCdRom(number_); }
int SimulatedDrive::target() const { return platform::TargetOfCdRom(number_); }
std::string SimulatedDrive::name() const { return platform::CdRomName(number_); }
std::u16string SimulatedDrive::File() const { return folder_.Path(kDiscFile); }
std::string SimulatedDrive::HostFile() const { return folder_.Host(kDiscFile); }

std::string SimulatedDrive::HostCueFile() const { return HostFile() + ".cue"; }
std::string SimulatedDrive::HostBinFile() const { return HostFile() + ".bin"; }
std::string SimulatedDrive::HostCdTextFile() const { return HostFile() + ".cdt"; }

std::string SimulatedDrive::Environment() {
  // The inner parentheses build a string first, which the name is then joined to. The blank at the
  // end separates the assignment from the program that follows.
  return platform::kSimulatedDrivesVariable + ("=" + Quote(VariableValue())) + " ";
}

// The counter is shared by all drives and atomic, so two discs do not get the same name, whichever
// threads take them out. State and files change inside one Update(), so that no command finds the
// one without the other. An empty drive works too: it yields an empty disc and its file.
RemovedDisc SimulatedDrive::TakeOut() {
  const std::string name = "removed-" + std::to_string(++removed_discs) + ".img";
  RemovedDisc removed{.file = folder_.Path(name), .host_file = folder_.Host(name)};
  Update([&](DriveState& drive) {
    OpenTray(drive);
    drive.cache_dirty = false;
    removed.disc = std::exchange(drive.disc, {});
    std::filesystem::rename(File(), removed.file);
    DiscFiles::MoveCompanions(File(), removed.file);
    // The rename took the disc file away; an empty one replaces it, so that File() still names a
    // file.
    folder_.Write(kDiscFile, {});
  });
  return removed;
}

void SimulatedDrive::Insert(std::string_view medium, std::string_view image) {
  TakeOut();
  Update([&](DriveState& drive) {
    folder_.Write(kDiscFile, image);
    // The disc's size comes from the file, so the image has to be written first.
    drive.disc = MakeDisc(medium, SectorFile(File()).block_count());
    test::CloseTray(drive);
  });
}

// Uses up the removed disc: its file moves back into the drive, and a second Insert() of the same
// object would find nothing to rename. TakeOut() gives a new object for the next time.
void SimulatedDrive::Insert(const RemovedDisc& disc) {
  TakeOut();
  Update([&](DriveState& drive) {
    // This is the empty file that TakeOut() has just left.
    std::filesystem::remove(File());
    std::filesystem::rename(disc.file, File());
    DiscFiles::MoveCompanions(disc.file, File());
    drive.disc = disc.disc;
    // The cue sheet names its companion files, and those have just changed their names with the
    // move.
    if (drive.disc.is_cd()) WriteCueFile(drive.disc, DiscFiles(File()));
    test::CloseTray(drive);
  });
}

void SimulatedDrive::CloseTray() { Update(test::CloseTray); }

void SimulatedDrive::StackBlanks(const std::vector<std::string>& media) {
  Update([&](DriveState& drive) {
    for (const std::string& medium : media) {
      MakeDisc(medium, 0);  // throws for a medium that there is not
      std::array<char, DiscStack::kLongestMedium> description{};
      // A name as long as the array is refused too, so that at least one zero remains behind it as
      // its end.
      if (medium.size() >= description.size()) throw std::invalid_argument("too long: " + medium);
      std::ranges::copy(medium, description.begin());
      drive.stack.media.push_back(description);
    }
  });
}

std::string SimulatedDrive::StackedDiscHostFile(uint32_t n) const {
  return folder_.Host(StackedDiscName(kDiscFile, n));
}

void SimulatedDrive::Unplug() {
  Update([](DriveState& drive) { drive.plugged = false; });
}

// Resets what a drive loses with its power, and leaves the disc, the tray, the traits and the
// injected faults as they were.
void SimulatedDrive::Plug() {
  Update([](DriveState& drive) {
    drive.plugged = true;
    drive.removal_prevented = drive.cache_dirty = false;
    drive.parameters = {};
    drive.attention = Sense::PowerOnOrReset;
  });
}

void SimulatedDrive::SetTraits(const DriveTraits& traits) {
  Update([&](DriveState& drive) { drive.traits = traits; });
}

void SimulatedDrive::Inject(const Fault& fault) {
  Update([&](DriveState& drive) { drive.faults.push_back(fault); });
}

void SimulatedDrive::FailWrite(uint32_t block, Sense sense) {
  Inject({.opcode = Opcode::Write10, .sense = sense, .block = block});
}

void SimulatedDrive::FailReads(uint32_t block, Sense sense) {
  // The count of 4294967295 stands in for "until ClearFaults()".
  Inject({.opcode = Opcode::Read10, .sense = sense, .block = block, .times = UINT32_MAX});
}

void SimulatedDrive::StayBusy(uint32_t commands, Sense reason) {
  Update([&](DriveState& drive) {
    drive.busy_polls = commands;
    drive.busy_reason = reason;
  });
}

void SimulatedDrive::SpinDown() {
  Update([](DriveState& drive) { drive.spun_down = true; });
}

// There is room for one forged opcode: a second call replaces the first.
void SimulatedDrive::ForgeReply(Opcode opcode, const std::vector<uint8_t>& reply) {
  Update([&](DriveState& drive) {
    drive.forged_opcode = opcode;
    drive.forged_reply.clear();
    for (const uint8_t byte : reply) drive.forged_reply.push_back(byte);
  });
}

// Traits, the spun-down state, the command counts and the list of refused commands stay.
void SimulatedDrive::ClearFaults() {
  Update([](DriveState& drive) {
    drive.faults.clear();
    drive.flips.clear();
    drive.forged_reply.clear();
    drive.busy_polls = 0;
  });
}

void SimulatedDrive::FlipByte(uint32_t block, uint32_t offset) {
  // The state is not touched; Update() keeps the drive's commands out while the file changes. The
  // block is widened first, because the product can exceed 32 bits.
  Update([&](DriveState&) { SectorFile(File()).FlipByte(uint64_t{block} * kSectorSize + offset); });
}

void SimulatedDrive::FlipByteWhenWritten(uint32_t block, uint32_t offset) {
  Update([&](DriveState& drive) { drive.flips.push_back({block, offset}); });
}

DriveState SimulatedDrive::State() const {
  DriveState copy;
  Update([&](DriveState& drive) { copy = drive; });
  return copy;
}

std::string SimulatedDrive::ReadBlocks(uint32_t first, uint32_t count) const {
  std::string bytes(size_t{count} * kSectorSize, '\0');
  SectorFile(File()).Read(uint64_t{first} * kSectorSize,
                          {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
  return bytes;
}

uint32_t SimulatedDrive::CommandCount(Opcode opcode) const {
  return State().command_counts[ToNumber(opcode)];
}

// Leaves out a command only if it is a read and its sense is one of the three for unrecorded
// places. A write with the same sense is listed, and so is a read refused for another reason.
std::string SimulatedDrive::Refused(bool with_reads) const {
  const DriveState state = State();
  std::string lines;
  for (const RefusedCommand& command : state.refused) {
    const bool unrecorded = command.sense == Sense::BlockOutOfRange ||
                            command.sense == Sense::EndOfUserArea ||
                            command.sense == Sense::MediumNotFormatted;
    if (!with_reads && unrecorded && IsRead(static_cast<Opcode>(command.cdb[0]))) continue;
    for (const uint8_t byte : command.cdb) lines += Hex(byte, 2) + " ";
    lines += "-> " + Hex(ToNumber(command.sense), 6) + "\n";
  }
  return lines;
}

}  // namespace vorx::test
