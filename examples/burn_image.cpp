// Burns a disc image to a disc or to another image file.
#include <cstdio>

#include "example_support.h"
#include "progress_display.h"

namespace {

using namespace example;

// Turns the command line into Options, then lists the tracks of an image or burns it. For a burn
// the engine is started and the target opened and prepared, and the media type that this yields
// goes into the record for VorxBurn. Both ways keep a Library alive around their engine calls, and
// failures travel up as exceptions.
constexpr char kUsage[] =
    "usage: burn_image [OPTION]... IMAGE TARGET\n"
    "       burn_image --info IMAGE\n"
    "IMAGE is an ISO image (NAME.iso), an image of the engine's own format (NAME.vrn) or a cue\n"
    "sheet (NAME.cue).\n"
    "TARGET is an image file (NAME.iso or NAME.vrn) or a drive (E:).\n"
    "  --info   print the tracks that the image holds, and burn nothing\n"
    "  --eject  eject the disc when it is done; by default it stays in the drive\n"
    "  --help   show this and end\n";

struct Options {
  std::string image;
  std::string target;
  bool info = false;
  bool eject = false;
  bool help = false;
};

// The CommandLine holds pointers to the flags in options, which Parse sets, so the switches are
// registered before it runs. The operands are counted after the test for --help, so that --help
// alone is accepted.
Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  CommandLine line;
  line.Switch("--help", options.help);
  line.Switch("--info", options.info);
  line.Switch("--eject", options.eject);
  const std::vector<std::string> operands = line.Parse(arguments);
  if (options.help) return options;
  if (options.info) {
    if (operands.size() != 1) throw UsageError("--info takes an image alone");
    options.image = operands[0];
    return options;
  }
  if (operands.size() != 2) throw UsageError("it takes an image and a target");
  options.image = operands[0];
  options.target = operands[1];
  return options;
}

using Display = GivingUpDisplay;

// The media to burn to. An image file is made for the largest, so that any image fits.
VORX_MEDIA_TYPE PrepareTarget(VORX_DEVICE_HANDLE device, const std::string& target) {
  // A drive burns to the medium that lies in it, so a disc must be there before its type is asked
  // for. For any other name OpenDevice returned the last device of the list, the image recorder,
  // which gets its file name here, before the burn.
  if (IsDriveName(target)) {
    ExpectDisc(device, target);
    return VorxGetCurrentMediumType(device);
  }
  const std::optional<Text> name = ToTextIfValid(ToPath(target));
  if (!name) throw std::runtime_error("the name " + target + " is not UTF-8");
  if (VorxInitImageRecorder(device, name->c_str(), 0, VORX_MEDIA_BD) != 0)
    throw Failure("cannot write " + target);
  return VORX_MEDIA_BD;
}

Text ImageName(const Options& options) {
  const std::optional<Text> image = ToTextIfValid(ToPath(options.image));
  if (!image) throw std::runtime_error("the name " + options.image + " is not UTF-8");
  return *image;
}

const char* KindOf(const VORX_TRACK_INFO& track) {
  switch (track.type) {
    case VORX_TRACK_AUDIO: return "audio";
    case VORX_TRACK_DATA: return track.flags & VORX_TRACK_IS_MODE2 ? "mode 2 data" : "data";
    default: return "unknown";
  }
}

// One line for the disc, then one for each track, as the engine describes the image.
void PrintInfo(const Options& options) {
  // Declared before disc, so that the block is freed before the Library's destructor calls
  // VorxDone.
  const Library library;
  const Block<VORX_DISC_INFO> disc(VorxGetDiscImageInfo(ImageName(options).c_str()));
  if (!disc) throw Failure("cannot read " + options.image);
  std::printf("%u blocks in %u tracks%s\n", disc->total_blocks, disc->track_count,
              disc->flags & VORX_DISC_MEDIUM_SWITCHABLE ? ", also for other media" : "");
  for (uint32_t i = 0; i < disc->track_count; ++i) {
    const VORX_TRACK_INFO& track = disc->tracks[i];
    std::printf("session %u track %2u: %s, from block %u, %u blocks of %u bytes\n", track.session,
                track.number, KindOf(track), track.start_block, track.block_count,
                track.block_size);
  }
}

void Burn(const Options& options) {
  // Declared before library, which is given its address for the dialogs, so it is destroyed after
  // the engine has shut down.
  Display display;
  const Library library({.idle = {IsInterrupted}, .dialog = {Display::OnDialog, &display}});
  const VORX_DEVICE_HANDLE device = OpenDevice(options.target);
  // The record keeps just a pointer into this text, so it must live until VorxBurn returns.
  const Text image = ImageName(options);
  const VORX_WRITE_IMAGE record = {.wide_file_name = image.c_str(),
                                   .media = PrepareTarget(device, options.target)};
  VORX_PROGRESS progress = display.Callbacks();
  const uint32_t flags =
      VORX_BURN_WRITE | VORX_BURN_UNDERRUN_PROTECTION | (options.eject ? 0 : VORX_BURN_NO_EJECT);
  const int32_t result = VorxBurn(device, VORX_FORMAT_IMAGE, &record, flags, 0, &progress);
  // Comes before the result is checked, so that a failed burn ends the line too.
  display.EndLine();
  ExpectDone(result);
  display.Print("burn_image: " + options.target + " is written");
}

// Prints what the image holds, or burns it; a burn that fails removes what it wrote of a new
// image.
void Run(const Options& options) {
  // With --info the target is empty, so this way returns before anything is done with it.
  if (options.info) return PrintInfo(options);
  RemoveEmptyNewImageOnFailure(options.target, [&] { Burn(options); });
}

}  // namespace

int main(int argc, char** argv) {
  return RunBurnExample("burn_image", kUsage, argc, argv, ParseOptions, Run);
}
