// Burns a Video CD or a Super Video CD of one or more videos.
#include <cstdio>

#include "example_support.h"
#include "progress_display.h"

namespace {

using namespace example;

// Burns the given videos as the tracks of a Video CD or Super Video CD, in the order of the
// command line. Burn prepares the target, turns the video paths into absolute UTF-8 names and has
// MakeRecord lay them out in one block for VorxBurn. The block borrows its texts from the list of
// names, so both live until the burn returns.
constexpr char kUsage[] =
    "usage: burn_vcd [OPTION]... VIDEO... TARGET\n"
    "Each VIDEO becomes a track: an MPEG program stream as the disc needs it is burned as it is,\n"
    "a video of any other kind is encoded for the disc first.\n"
    "TARGET is a drive (E:) or an image file (NAME.vrn).\n"
    "  --svcd   make a Super Video CD (MPEG-2) in place of a Video CD (MPEG-1)\n"
    "  --ntsc   encode for NTSC (352 x 240 or 480 x 480) in place of PAL\n"
    "  --eject  eject the disc when it is done; by default it stays in the drive\n"
    "  --help   show this and end\n";

struct Options {
  std::vector<std::string> videos;
  std::string target;
  bool super_video_cd = false;
  bool ntsc = false;
  bool eject = false;
  bool help = false;
};

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  CommandLine line;
  line.Switch("--help", options.help);
  line.Switch("--svcd", options.super_video_cd);
  line.Switch("--ntsc", options.ntsc);
  line.Switch("--eject", options.eject);
  std::vector<std::string> operands = line.Parse(arguments);
  if (options.help) return options;
  // The last operand is the target and those before it are the videos: "a.mpg b.mpg E:" gives two
  // videos and the target E:.
  if (operands.size() < 2) throw UsageError("it takes at least one video and a target");
  options.target = operands.back();
  operands.pop_back();
  options.videos = std::move(operands);
  return options;
}

using Display = GivingUpDisplay;

void PrepareTarget(VORX_DEVICE_HANDLE device, const std::string& target) {
  if (IsDriveName(target)) return ExpectDisc(device, target);
  const std::optional<Text> name = ToTextIfValid(ToPath(target));
  if (!name) throw std::runtime_error("the name " + target + " is not UTF-8");
  if (VorxInitImageRecorder(device, name->c_str(), 0, VORX_MEDIA_CD) != 0)
    throw Failure("cannot write " + target);
}

// The record ends in as many items as there are videos; `names` keeps their texts.
std::vector<std::byte> MakeRecord(const Options& options, const std::vector<std::string>& names) {
  // One allocation holds the fixed part and the items behind it: three videos take the size of the
  // record plus three times that of an item. The item_count below must agree with this, so both
  // come from names.size().
  std::vector<std::byte> storage(sizeof(VORX_WRITE_VIDEO_CD) +
                                 names.size() * sizeof(VORX_VIDEO_ITEM));
  auto* record = new (storage.data())
      VORX_WRITE_VIDEO_CD{.super_video_cd = options.super_video_cd,
                          .item_count = static_cast<uint32_t>(names.size()),
                          .video_standard = options.ntsc ? VORX_VIDEO_NTSC : VORX_VIDEO_PAL};
  for (size_t i = 0; i < names.size(); ++i) {
    // The pointer is borrowed, so names must not change while the record is in use.
    record->items[i] = {
        .pause_blocks = -1, .long_file_name = names[i].c_str(), .kind = VORX_VIDEO_MPEG};
  }
  return storage;
}

void Burn(const Options& options) {
  Display display;
  const Library library({.idle = {IsInterrupted}, .dialog = {Display::OnDialog, &display}});
  const VORX_DEVICE_HANDLE device = OpenDevice(options.target);
  PrepareTarget(device, options.target);
  std::vector<std::string> names;
  for (const std::string& video : options.videos) {
    std::error_code error;
    // With an error code the check gives false for a path that cannot be looked up, in place of
    // throwing, so this message covers that case too.
    if (!std::filesystem::is_regular_file(ToPath(video), error))
      throw std::runtime_error("there is no video " + video);
    names.push_back(ToUtf8(std::filesystem::absolute(ToPath(video))));
  }
  // Made once the loop is over: a push_back can move the strings, and with them the characters of
  // a short one, which would leave pointers in the record dangling.
  const std::vector<std::byte> record = MakeRecord(options, names);
  VORX_PROGRESS progress = display.Callbacks();
  // At once, the tracks follow each other without the run-outs of tracks written one by one.
  const uint32_t flags = VORX_BURN_WRITE | VORX_BURN_DISC_AT_ONCE | VORX_BURN_UNDERRUN_PROTECTION |
                         (options.eject ? 0 : VORX_BURN_NO_EJECT);
  const int32_t result = VorxBurn(device, VORX_FORMAT_VIDEO_CD, record.data(), flags, 0, &progress);
  display.EndLine();
  ExpectDone(result);
  display.Print("burn_vcd: " + options.target + " is written");
}

// A burn that fails removes what it wrote of a new image.
void Run(const Options& options) {
  // The Library is local to Burn, so the engine is shut down once a failure has left Burn.
  RemoveEmptyNewImageOnFailure(options.target, [&] { Burn(options); });
}

}  // namespace

int main(int argc, char** argv) {
  return RunBurnExample("burn_vcd", kUsage, argc, argv, ParseOptions, Run);
}
