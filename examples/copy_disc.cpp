// Copies the disc in one drive onto a blank disc in another: CDs with their audio tracks, pauses,
// index marks, ISRC, catalogue number and CD-TEXT, and DVDs and BDs, every session where it lies.
#include <cstdio>
#include <utility>

#include "example_support.h"
#include "progress_display.h"
#include "vorx/block_devices.h"
#include "vorx/file_system.h"

namespace {

using namespace example;

constexpr char kUsage[] =
    "usage: copy_disc [OPTION]... SOURCE TARGET\n"
    "Copies the disc in the drive SOURCE onto the blank disc in the drive TARGET, such as E: F:.\n"
    "  --via-image FILE      read the whole disc into FILE first, then write it; FILE is removed\n"
    "                        afterwards. By default the copy is written while the source is read\n"
    "  --logical             copy the files of a UDF disc rather than its blocks, and refuse a\n"
    "                        disc that is not copied so: one other than a DVD or BD of several\n"
    "                        tracks whose last session holds a UDF volume\n"
    "  --help                show this and end\n";

struct Options {
  std::string source;
  std::string target;
  std::string image;
  bool logical = false;
  bool help = false;
};

// Throws UsageError for a command line that is not as kUsage says.
Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  CommandLine line;
  line.Switch("--help", options.help);
  line.Switch("--logical", options.logical);
  line.Value(
      "--via-image", [&](const std::string& file) { options.image = file; }, "a file");
  const std::vector<std::string> operands = line.Parse(arguments);
  if (options.help) return options;
  if (operands.size() != 2) throw UsageError("it takes a source and a target");
  options.source = operands[0];
  options.target = operands[1];
  for (const std::string& drive : operands) {
    if (!IsDriveName(drive)) throw UsageError("source and target must be drives, such as E:");
  }
  if (options.source == options.target) throw UsageError("source and target are the same drive");
  return options;
}

// What the user sees of a copy: a bar on a terminal, and the engine's errors and prompts.
class Display : public ProgressDisplay {
 public:
  // Nobody changes the discs here, so a wait gives up.
  static int32_t OnDialog(void* display, int32_t request, intptr_t data, intptr_t) {
    auto& self = *static_cast<Display*>(display);
    if (request == VORX_DIALOG_WAIT_FOR_DISC && self.ShowWaitReason(static_cast<int32_t>(data)))
      interrupted = 1;
    return VORX_ANSWER_DEFAULT;
  }
};

constexpr VORX_MEDIA_TYPE kCds =
    VORX_MEDIA_CD | VORX_MEDIA_CDR | VORX_MEDIA_CDRW | VORX_MEDIA_CDROM;

// The engine copies by its files a DVD or BD of more than one track whose last session holds a
// UDF volume, and any other disc by its blocks.
bool IsCopiedByFiles(VORX_DEVICE_HANDLE source) {
  const Block<VORX_DISC_INFO> disc(VorxGetCDInfo(source, 0));
  if (!disc || disc->track_count < 2 || (disc->medium & kCds) != 0) return false;
  const int32_t last_session = disc->tracks[disc->track_count - 1].session;
  vorx::IVorxMediumDriver* const udf = VorxCreateFileSystemDriverFromDevicehandle(
      source, VORX_BLOCKS_READ_ONLY, last_session - 1, 0, ToText("keludffs.dll").c_str());
  if (!udf) return false;
  udf->Destroy(0);
  return true;
}

void Copy(const Options& options) {
  Display display;
  const Library library({.idle = {IsInterrupted}, .dialog = {Display::OnDialog, &display}});
  const VORX_DEVICE_HANDLE source = OpenDevice(options.source);
  ExpectDisc(source, options.source);
  if (options.logical && !IsCopiedByFiles(source)) {
    VorxCloseDevice(source);
    throw std::runtime_error(options.source +
                             " holds no UDF disc that is copied by its files: a DVD or BD of "
                             "several tracks whose last session holds a UDF volume");
  }
  const VORX_DEVICE_HANDLE target = OpenDevice(options.target);
  ExpectDisc(target, options.target);

  const Text image = options.image.empty() ? Text() : ToText(ToPath(options.image));
  VORX_WRITE_COPY record = {.source = source,
                            .on_the_fly = options.image.empty(),
                            .image_file_name = options.image.empty() ? nullptr : image.c_str(),
                            .delete_image = 1,
                            .media = VorxGetCurrentMediumType(source)};
  record.options[VORX_COPY_CD_TEXT] = 1;
  record.options[VORX_COPY_INDEX_MARKS] = 1;
  VORX_PROGRESS progress = display.Callbacks();
  const int32_t result = VorxBurn(target, VORX_FORMAT_COPY, &record,
                                  VORX_BURN_WRITE | VORX_BURN_NO_EJECT, 0, &progress);
  display.EndLine();
  VorxCloseDevice(target);
  VorxCloseDevice(source);
  ExpectDone(result, "copy");
  display.Print("copy_disc: " + options.target + " holds the copy of " + options.source);
}

}  // namespace

int main(int argc, char** argv) {
  return RunBurnExample("copy_disc", kUsage, argc, argv, ParseOptions, Copy);
}
