/*
 * Turns a short text such as "cd-r:1000+50" into the Disc that the simulated drive works on. The
 * text names a kind from a fixed table and may add a capacity in blocks, then an overburn
 * allowance; MakeDisc throws std::invalid_argument if the name is unknown or text is left over.
 */
#include <charconv>
#include <string>

#include "tests/support/simulated_drive/device/state.h"

namespace vorx::test {
namespace {

// The capacity is a default for writable kinds; it stays 0 for pressed ones, which take their size
// from the image.
struct MediumKind {
  std::string_view name;
  Profile profile;
  uint32_t capacity;
  uint32_t layers = 1;
  bool formatted = false;
};

constexpr MediumKind kKinds[] = {
    {"empty", Profile::None, 0},
    {"cd-rom", Profile::CdRom, 0},
    {"cd-r", Profile::CdR, 359847},
    {"cd-rw", Profile::CdRw, 359847},
    {"dvd-rom", Profile::DvdRom, 0},
    {"dvd-r", Profile::DvdR, 2298496},
    {"dvd-r-dl", Profile::DvdRDualLayer, 4171712, 2},
    {"dvd-rw", Profile::DvdRwSequential, 2298496},
    {"dvd-rw-formatted", Profile::DvdRwOverwrite, 2297888, 1, true},
    {"dvd-ram", Profile::DvdRam, 2236704, 1, true},
    {"dvd+r", Profile::DvdPlusR, 2295104},
    {"dvd+r-dl", Profile::DvdPlusRDualLayer, 4173824, 2},
    {"dvd+rw", Profile::DvdPlusRw, 2295104},
    {"dvd+rw-formatted", Profile::DvdPlusRw, 2295104, 1, true},
    {"bd-rom", Profile::BdRom, 0},
    {"bd-r", Profile::BdR, 12219392},
    {"bd-r-dl", Profile::BdR, 24438784, 2},
    {"bd-r-pow", Profile::BdR, 11826176, 1, true},
    {"bd-re", Profile::BdRe, 11826176},
    {"bd-re-dl", Profile::BdRe, 23652352, 2},
    {"bd-re-formatted", Profile::BdRe, 11826176, 1, true},
};

// Takes `mark` and the number behind it off the front of the text.
uint32_t TakeNumber(std::string_view& text, char mark, uint32_t fallback) {
  // Without the mark the text is left untouched. A mark with no digits behind it gives 0, not the
  // fallback.
  if (!text.starts_with(mark)) return fallback;
  uint32_t number = 0;
  const char* end = std::from_chars(text.data() + 1, text.data() + text.size(), number).ptr;
  text.remove_prefix(end - text.data());
  return number;
}

}  // namespace

Disc MakeDisc(std::string_view description, uint32_t image_blocks) {
  // The name ends only at a colon, because names such as "dvd+r" contain a plus. An overburn
  // therefore needs a capacity before it: "cd-r+50" is looked up whole and not found.
  const std::string_view name = description.substr(0, description.find(':'));
  const auto kind = std::ranges::find(kKinds, name, &MediumKind::name);
  std::string_view sizes = description.substr(name.size());
  const uint32_t capacity = TakeNumber(sizes, ':', kind == std::end(kKinds) ? 0 : kind->capacity);
  const uint32_t overburn = TakeNumber(sizes, '+', 0);
  if (kind == std::end(kKinds) || !sizes.empty()) {
    throw std::invalid_argument("no such medium: " + std::string(description));
  }

  Disc disc{.profile = kind->profile, .overburn = overburn, .layers = kind->layers};
  if (!disc.present()) return disc;
  disc.formatted = kind->formatted;
  disc.finalized = disc.is_pressed();
  // Writable capacity is rounded down to whole packets: with packets of 16 blocks, 1000 becomes
  // 992. The layer size and the track below rely on the rounded value.
  disc.capacity = disc.is_pressed() ? image_blocks : capacity - capacity % disc.packet_size();
  disc.layer0_capacity = disc.capacity / disc.layers;
  disc.overwritten_end = image_blocks;
  disc.tracks.push_back(
      {.size = disc.capacity,
       .recorded = disc.is_pressed() || disc.is_overwritable() ? disc.capacity : 0,
       .closed = disc.is_pressed(),
       .pregap = disc.is_cd() ? uint32_t{150} : 0});
  return disc;
}

}  // namespace vorx::test
