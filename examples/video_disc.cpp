// Serves discs that video recorders write: closes them, prepares them and restores earlier states.
//
//   video_disc status E:       says whether the last session is closed
//   video_disc finalize E:     finalizes a DVD-RW in restricted overwrite, or another recorder disc
//   video_disc unfinalize E:   opens a finalized DVD-RW in restricted overwrite again
//   video_disc prepare E:      prepares a DVD-R or DVD-RW for a temporary video manager
//   video_disc fixate E:       makes a remapped DVD+R readable without its tables, and closes it
//   video_disc recordings E:   counts the recording states of a remapped DVD+R
//   video_disc restore N E:    makes recording state N of a remapped DVD+R current again
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "example_support.h"

using namespace example;

namespace {

constexpr char kUsage[] =
    "usage: video_disc COMMAND DRIVE\n"
    "  status       whether the last session is closed\n"
    "  finalize     finalize the disc\n"
    "  unfinalize   open a finalized DVD-RW for further recording\n"
    "  prepare      prepare a DVD-R or DVD-RW for a temporary video manager\n"
    "  fixate       write a remapped DVD+R's start in place, and close the disc\n"
    "  recordings   count the recording states of a remapped DVD+R\n"
    "  restore N    make recording state N of a remapped DVD+R current again\n";

int32_t VORX_CDECL ShowPercent(intptr_t, int32_t percent) {
  std::printf("\r%3d%%", percent);
  std::fflush(stdout);
  return 0;
}

VORX_BOOL VORX_CDECL ShowProgress(void*, uint32_t percent) {
  ShowPercent(0, static_cast<int32_t>(percent));
  return 0;
}

struct Command {
  std::string name;
  uint32_t recording = 0;
  std::string drive;
};

Command ParseArguments(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) throw UsageError("it takes a command and a drive");
  Command command{.name = arguments[0]};
  size_t next = 1;
  if (command.name == "restore") {
    if (arguments.size() != 3) throw UsageError("restore takes a number and a drive");
    char* end = nullptr;
    const unsigned long number = std::strtoul(arguments[1].c_str(), &end, 10);
    if (arguments[1].empty() || *end != '\0' || number > UINT32_MAX)
      throw UsageError("not a recording number: " + arguments[1]);
    command.recording = static_cast<uint32_t>(number);
    next = 2;
  }
  if (arguments.size() != next + 1) throw UsageError("it takes one drive");
  command.drive = arguments[next];
  if (!IsDriveName(command.drive)) throw UsageError("not a drive: " + command.drive);
  return command;
}

// Answers the program's exit code.
int Run(const Command& command, VORX_DEVICE_HANDLE device) {
  int context = 0;  // the DVD+R services want one, and use it for nothing else
  const auto answer = [&](int32_t result) {
    if (result != VORX_VR_OK) throw Failure(command.name + " failed");
    std::printf("\r%s: done\n", command.name.c_str());
    return 0;
  };
  if (command.name == "status") {
    std::puts(VorxDVDMRWVRIsDiscFinalized(device) ? "finalized" : "open");
    return 0;
  }
  if (command.name == "finalize")
    return answer(VorxDVDMRWVRFinalizeDisc(device, /*finalize=*/1, ShowPercent, 0));
  if (command.name == "unfinalize")
    return answer(VorxDVDMRWVRUnFinalizeDisc(device, ShowPercent, 0));
  if (command.name == "prepare") {
    VORX_PROGRESS progress{};
    progress.on_percent = ShowProgress;
    return answer(VorxTEMPVMGIServicesPrepareMedium(device, &progress));
  }
  if (command.name == "fixate") return answer(VorxDVDPRVRFixateVideoSession(device, &context));
  if (command.name == "recordings") {
    std::printf("%u\n", VorxDVDPRVRGetNumVideoRecordings(device, &context));
    return 0;
  }
  if (command.name == "restore")
    return answer(VorxDVDPRVRRestoreVideoRecording(device, &context, command.recording));
  throw UsageError("unknown command " + command.name);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = GetArguments(argc, argv);
  if (arguments.size() == 1 && arguments[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Command command;
  try {
    command = ParseArguments(arguments);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "video_disc: %s\n%s", error.what(), kUsage);
    return 2;
  }
  try {
    const Library library;
    const VORX_DEVICE_HANDLE device = OpenDevice(command.drive);
    ExpectDisc(device, command.drive);
    int code = 0;
    try {
      code = Run(command, device);
    } catch (...) {
      VorxCloseDevice(device);
      throw;
    }
    VorxCloseDevice(device);
    return code;
  } catch (const UsageError& error) {
    std::fprintf(stderr, "video_disc: %s\n%s", error.what(), kUsage);
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "\nvideo_disc: %s\n", error.what());
    return 1;
  }
}
