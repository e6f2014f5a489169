// Burns a disc image to a disc or to another image file.
#include <atomic>
#include <csignal>
#include <cstdio>

#include "example_support.h"

namespace {

namespace fs = std::filesystem;
using namespace example;

constexpr char kUsage[] =
    "usage: burn_image [OPTION]... IMAGE TARGET\n"
    "IMAGE is an ISO image (NAME.iso) or an image of the engine's own format (NAME.vrn).\n"
    "TARGET is an image file (NAME.iso) or a drive (E:).\n"
    "  --eject  eject the disc when it is done; by default it stays in the drive\n"
    "  --help   show this and end\n";

struct Options {
  std::string image;
  std::string target;
  bool eject = false;
  bool help = false;
};

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  std::vector<std::string> operands;
  for (const std::string& argument : arguments) {
    if (argument == "--help") {
      options.help = true;
    } else if (argument == "--eject") {
      options.eject = true;
    } else if (argument.starts_with("--")) {
      throw UsageError("unknown option " + argument);
    } else {
      operands.push_back(argument);
    }
  }
  if (options.help) return options;
  if (operands.size() != 2) throw UsageError("it takes an image and a target");
  options.image = operands[0];
  options.target = operands[1];
  return options;
}

volatile std::sig_atomic_t interrupted = 0;
constexpr int kEndingSignals[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};
// A wait for a disc that nobody can change.
std::atomic<bool> given_up = false;

VORX_BOOL IsInterrupted(void*) { return interrupted || given_up; }

// Tells why the engine waits; nobody changes the disc, so it gives up.
int32_t OnDialog(void*, int32_t request, intptr_t data, intptr_t) {
  if (request != VORX_DIALOG_WAIT_FOR_DISC || data == VORX_WAIT_ACCESSING_DISC)
    return VORX_ANSWER_DEFAULT;
  const Block<VORX_WCHAR> prompt(VorxGetLocalizedWaitCDTexts(static_cast<int32_t>(data)));
  if (prompt) std::fprintf(stderr, "%s\n", ToUtf8(prompt.get()).c_str());
  given_up = true;
  return VORX_ANSWER_DEFAULT;
}

void OnLogLine(void*, int32_t kind, const VORX_WCHAR* text) {
  if (kind == VORX_LOG_ERROR || kind == VORX_LOG_WARNING)
    std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
}

// The media to burn to. An image file is made for the largest, so that any image fits.
VORX_MEDIA_TYPE PrepareTarget(VORX_DEVICE_HANDLE device, const std::string& target) {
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

void Burn(const Options& options) {
  const Library library({.idle = {IsInterrupted}, .dialog = {OnDialog}});
  const VORX_DEVICE_HANDLE device = OpenDevice(options.target);
  const std::optional<Text> image = ToTextIfValid(ToPath(options.image));
  if (!image) throw std::runtime_error("the name " + options.image + " is not UTF-8");
  const VORX_WRITE_IMAGE record = {.wide_file_name = image->c_str(),
                                   .media = PrepareTarget(device, options.target)};
  VORX_PROGRESS progress = {.is_aborted = IsInterrupted, .on_log_line = OnLogLine};
  const uint32_t flags =
      VORX_BURN_WRITE | VORX_BURN_UNDERRUN_PROTECTION | (options.eject ? 0 : VORX_BURN_NO_EJECT);
  const int32_t result = VorxBurn(device, VORX_FORMAT_IMAGE, &record, flags, 0, &progress);
  if (result == VORX_BURN_ABORTED) throw std::runtime_error("the burn was aborted");
  if (result != VORX_BURN_OK) throw Failure("the burn failed (" + std::to_string(result) + ")");
  std::fprintf(stderr, "burn_image: %s is written\n", options.target.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = ParseOptions(GetArguments(argc, argv));
  } catch (const UsageError& error) {
    std::fprintf(stderr, "burn_image: %s\n%s", error.what(), kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  for (const int signal : kEndingSignals) std::signal(signal, [](int) { interrupted = 1; });
  const fs::path target = ToPath(options.target);
  std::error_code ignored;
  const bool is_new_image = !IsDriveName(options.target) && !fs::exists(target, ignored);
  try {
    Burn(options);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "burn_image: %s\n", error.what());
    // The image recorder makes its file at once, also for a burn that never begins.
    if (is_new_image && fs::file_size(target, ignored) == 0) fs::remove(target, ignored);
    return 1;
  }
}
