/*
 * Turns a RockRidge value into a run of tagged entries and such a run back into a value.
 * AppendRockRidgeEntries writes the run, and ContinuationWriter cuts it to a record's room and
 * moves the rest into areas that CE entries point to. One RockRidgeParser takes a record's entries
 * and then the areas that its Parse calls answer, in that order, because names and link targets
 * grow by appending. RockRidgeEntriesSize repeats the size rules of the writing side and has to
 * change along with them.
 */
#include "formats/iso9660/rock_ridge.h"

#include <algorithm>
#include <utility>

namespace vorx::iso9660 {
namespace {

// An entry is a two-letter tag, its length, a version and a body.
constexpr size_t kTagSize = 2;
constexpr size_t kLength = 2;
constexpr size_t kHeaderSize = 4;
// The length is one byte and counts the header too, which leaves 255 - 4 = 251 bytes. Callers of
// AppendEntry must keep to this, as a longer body would wrap the length.
constexpr size_t kLargestBody = UINT8_MAX - kHeaderSize;
constexpr char kEntryVersion = 1;
constexpr size_t kNumberSize = 8;  // both byte orders

constexpr std::string_view kProtocolCheck = "\xBE\xEF";
constexpr std::string_view kExtensionId = "RRIP_1991A";
constexpr std::string_view kExtensionDescription =
    "THE ROCK RIDGE INTERCHANGE PROTOCOL PROVIDES SUPPORT FOR POSIX FILE SYSTEM SEMANTICS";
constexpr std::string_view kExtensionSource =
    "PLEASE CONTACT DISC PUBLISHER FOR SPECIFICATION SOURCE.  SEE PUBLISHER IDENTIFIER IN "
    "PRIMARY VOLUME DESCRIPTOR FOR CONTACT INFORMATION.";

// Flags of a name, of a link and of a link's component.
constexpr char kContinues = 0x01;
constexpr char kCurrent = 0x02;
constexpr char kParent = 0x04;
constexpr char kRoot = 0x08;
constexpr size_t kComponentHeaderSize = 2;
constexpr uint8_t kLongTimes = 0x80;

void AppendEntry(std::string& out, std::string_view tag, std::string_view body) {
  out += tag;
  out += static_cast<char>(kHeaderSize + body.size());
  out += kEntryVersion;
  out += body;
}

void AppendNumbers(std::string& out, std::string_view tag, std::initializer_list<uint32_t> values) {
  uint8_t body[4 * kNumberSize];
  size_t size = 0;
  for (uint32_t value : values) {
    WriteBothEndian32(body + size, value);
    size += kNumberSize;
  }
  AppendEntry(out, tag, ByteView(body).Text(0, size));
}

uint32_t NumberAt(ByteView body, size_t index) { return body.Le32(index * kNumberSize); }

void AppendTimes(std::string& out, const RockRidge& values, ShortTimeWriter& times) {
  uint8_t body[1 + RockRidge::kTimeCount * kShortTimeSize] = {};
  size_t size = 1;
  for (size_t i = 0; i < values.times.size(); ++i) {
    if (!values.times[i]) continue;
    // Bit i stands for times[i], and the times follow in the order of the bits. With modified and
    // accessed alone the flags are 0x06 and the entry takes 4 + 1 + 14 = 19 bytes.
    body[0] |= static_cast<uint8_t>(1 << i);
    times.Write(body + size, *values.times[i]);
    size += kShortTimeSize;
  }
  if (body[0] != 0) AppendEntry(out, "TF", ByteView(body).Text(0, size));
}

void AppendName(std::string& out, std::string_view name) {
  constexpr size_t kFlagsSize = 1;
  while (!name.empty()) {
    const std::string_view part = name.substr(0, kLargestBody - kFlagsSize);
    name.remove_prefix(part.size());
    out += "NM";
    out += static_cast<char>(kHeaderSize + kFlagsSize + part.size());
    out += kEntryVersion;
    // The part has been removed by now, so an empty rest means that it was the last. A name of 300
    // bytes becomes 250 with the flag and 50 without; one of exactly 250 stays a single entry.
    out += name.empty() ? '\0' : kContinues;
    out += part;
  }
}

// Readers disagree on whether a separator stands between two entries, unless the first one ends
// inside a component. So it always does, if need be with an empty beginning of the next one.
class LinkWriter {
 public:
  explicit LinkWriter(std::string& out) : out_(out) {}

  void Add(char flags, std::string_view text) {
    // Leaves space for the entry's flags and two component headers: this component's own and that
    // of an empty beginning that may have to close the entry later. At the limit the components
    // take 246 + 2 bytes, the beginning 2 more and the flags 1, which is the full 251.
    constexpr size_t kRoom = kLargestBody - 1 - 2 * kComponentHeaderSize;
    while (components_.size() + text.size() > kRoom) {
      // This is 0 once the components fill the room, and then the empty beginning is written. A
      // text of 300 bytes in an empty writer splits into 246 and 54.
      const size_t fitting = kRoom - std::min(kRoom, components_.size());
      Append(kContinues, text.substr(0, fitting));
      text.remove_prefix(fitting);
      Flush(kContinues);
    }
    Append(flags, text);
  }

  void Flush(char flags) { AppendEntry(out_, "SL", flags + std::exchange(components_, {})); }

 private:
  void Append(char flags, std::string_view text) {
    components_ += {flags, static_cast<char>(text.size())};
    components_ += text;
  }

  std::string& out_;
  std::string components_;
};

void AppendLink(std::string& out, std::string_view target) {
  LinkWriter writer(out);
  if (target.starts_with('/')) writer.Add(kRoot, {});
  for (std::string_view part : SplitLinkTarget(target)) {
    // These two, like the root, are told by their flag and carry no text: "/usr/.." makes
    // components of 2, 5 and 2 bytes.
    const char flags = part == "." ? kCurrent : part == ".." ? kParent : 0;
    writer.Add(flags, flags ? "" : part);
  }
  writer.Flush(0);
}

// The size of the whole entries at the start that fit into `room` with a continuation entry.
size_t LeadingEntries(std::string_view entries, size_t room) {
  // `entries` must be longer than `room`, as this is what ends the loop, at the last entry at the
  // latest. With entries of 36, 26 and 50 bytes and a room of 100, 62 + 28 fits and 112 + 28 does
  // not, so the answer is 62.
  size_t size = 0;
  while (true) {
    const size_t next = size + BytesOf(entries).U8(size + kLength);
    if (next + ContinuationWriter::kLeastRoom > room) return size;
    size = next;
  }
}

}  // namespace

std::vector<std::string_view> SplitLinkTarget(std::string_view target) {
  std::vector<std::string_view> parts;
  while (!target.empty()) {
    const std::string_view part = target.substr(0, target.find('/'));
    if (!part.empty()) parts.push_back(part);
    // The last part has no slash behind it, and the minimum keeps the step from passing the end.
    // Doubled and trailing slashes leave no parts.
    target.remove_prefix(std::min(target.size(), part.size() + 1));
  }
  return parts;
}

std::string MakeProtocolEntry(uint8_t skip) {
  std::string out;
  AppendEntry(out, "SP", std::string(kProtocolCheck) + static_cast<char>(skip));
  return out;
}

std::string MakeExtensionEntry() {
  std::string body = {static_cast<char>(kExtensionId.size()),
                      static_cast<char>(kExtensionDescription.size()),
                      static_cast<char>(kExtensionSource.size()), kEntryVersion};
  body.append(kExtensionId).append(kExtensionDescription).append(kExtensionSource);
  std::string out;
  AppendEntry(out, "ER", body);
  return out;
}

std::optional<uint8_t> ParseProtocolEntry(ByteView entries) {
  if (entries.Text(0, kTagSize) != "SP") return std::nullopt;
  if (entries.Text(kHeaderSize, kProtocolCheck.size()) != kProtocolCheck) return std::nullopt;
  return entries.U8(kHeaderSize + kProtocolCheck.size());
}

std::string MakeRockRidgeEntries(const RockRidge& values) {
  constexpr size_t kUsualSizeWithoutName = 96;
  std::string out;
  out.reserve(kUsualSizeWithoutName + values.name.size());
  AppendRockRidgeEntries(out, values);
  return out;
}

void AppendRockRidgeEntries(std::string& out, const RockRidge& values) {
  ShortTimeWriter times;
  AppendRockRidgeEntries(out, values, times);
}

void AppendRockRidgeEntries(std::string& out, const RockRidge& values, ShortTimeWriter& times) {
  if (const auto& a = values.attributes) {
    AppendNumbers(out, "PX", {a->mode, a->links, a->user, a->group});
  }
  if (values.child_link) AppendNumbers(out, "CL", {*values.child_link});
  if (values.parent_link) AppendNumbers(out, "PL", {*values.parent_link});
  if (values.relocated) AppendEntry(out, "RE", {});
  // The number has two halves: the first is written as 0, and ParseEntry reads the second.
  if (values.device) AppendNumbers(out, "PN", {0, *values.device});
  AppendTimes(out, values, times);
  AppendName(out, values.name);
  if (!values.link_target.empty()) AppendLink(out, values.link_target);
}

size_t RockRidgeEntriesSize(const RockRidge& values) {
  constexpr size_t kNameFlagsSize = 1;
  constexpr size_t kTimeFlagsSize = 1;
  constexpr size_t kAttributeCount = 4;
  constexpr size_t kDeviceNumberCount = 2;
  size_t size = 0;
  if (values.attributes) size += kHeaderSize + kAttributeCount * kNumberSize;
  if (values.child_link) size += kHeaderSize + kNumberSize;
  if (values.parent_link) size += kHeaderSize + kNumberSize;
  if (values.relocated) size += kHeaderSize;
  if (values.device) size += kHeaderSize + kDeviceNumberCount * kNumberSize;
  const auto times = static_cast<size_t>(std::ranges::count_if(
      values.times, [](const std::optional<CPortableTime>& time) { return time.has_value(); }));
  if (times > 0) size += kHeaderSize + kTimeFlagsSize + times * kShortTimeSize;
  const size_t name_part = kLargestBody - kNameFlagsSize;
  // Rounds up, yet counts no entry for an empty name: 300 bytes make 300 / 250 + 1 = 2 entries.
  const size_t name_entries =
      values.name.size() / name_part + (values.name.size() % name_part != 0);
  size += name_entries * (kHeaderSize + kNameFlagsSize) + values.name.size();
  if (!values.link_target.empty()) {
    // How a link is cut depends on where its components fall, so its size comes from building it.
    std::string link;
    AppendLink(link, values.link_target);
    size += link.size();
  }
  return size;
}

// Cuts between entries, never inside one, and closes the kept part with a CE entry of 4 + 3 * 8 =
// 28 bytes. With less room than kLeastRoom that entry alone would be too long.
std::string ContinuationWriter::Fit(std::string_view entries, size_t room) {
  if (entries.size() <= room) return std::string(entries);
  std::string kept(entries.substr(0, LeadingEntries(entries, room)));
  const ContinuationArea area = Store(entries.substr(kept.size()));
  AppendNumbers(kept, "CE", {area.block, area.offset, area.size});
  return kept;
}

// A chain of areas runs forward, for the sake of readers that cannot seek: an area takes its
// place before the one that continues it.
ContinuationArea ContinuationWriter::Store(std::string_view entries) {
  const size_t size = entries.size() <= kSectorSize
                          ? entries.size()
                          : LeadingEntries(entries, kSectorSize) + kLeastRoom;
  size_t start = bytes_.size();
  // An area may not cross a sector: with 2000 bytes in use, one of 100 starts at 2048, and the gap
  // stays zero.
  if (start % kSectorSize + size > kSectorSize) start += kSectorSize - start % kSectorSize;
  // The place is taken before Fit runs, since Fit may call Store again, which appends the next
  // area behind it. That can also move the buffer, so the place's address is taken after Fit has
  // returned.
  bytes_.resize(start + size);
  const std::string area = Fit(entries, kSectorSize);
  std::ranges::copy(area, &bytes_[start]);
  return {static_cast<uint32_t>(first_block_ + start / kSectorSize),
          static_cast<uint32_t>(start % kSectorSize), static_cast<uint32_t>(size)};
}

std::optional<ContinuationArea> RockRidgeParser::Parse(ByteView entries) {
  std::optional<ContinuationArea> next;
  while (true) {
    const size_t size = entries.U8(kLength);
    const std::string_view tag = entries.Text(0, kTagSize);
    // A size below the header's would wrap the body's size around, and a size of 0 would keep the
    // loop on the same entry forever.
    if (size < kHeaderSize || size > entries.size() || tag == "ST") return next;
    const ByteView body = entries.Sub(kHeaderSize, size - kHeaderSize);
    if (tag == "CE") {
      // Noted but not followed here: the entries behind it in this area are still read.
      next = ContinuationArea{NumberAt(body, 0), NumberAt(body, 1), NumberAt(body, 2)};
    } else {
      ParseEntry(tag, body);
    }
    entries = entries.Sub(size);
  }
}

void RockRidgeParser::ParseEntry(std::string_view tag, ByteView body) {
  if (tag == "PX") {
    values_.attributes = {NumberAt(body, 0), NumberAt(body, 1), NumberAt(body, 2),
                          NumberAt(body, 3)};
  } else if (tag == "NM") {
    values_.name += body.Text(1, body.size());
  } else if (tag == "TF") {
    ParseTimes(body);
  } else if (tag == "SL") {
    ParseLink(body);
  } else if (tag == "PN") {
    values_.device = NumberAt(body, 1);
  } else if (tag == "CL") {
    values_.child_link = NumberAt(body, 0);
  } else if (tag == "PL") {
    values_.parent_link = NumberAt(body, 0);
  } else if (tag == "RE") {
    values_.relocated = true;
  }
}

void RockRidgeParser::ParseTimes(ByteView body) {
  const uint8_t flags = body.U8(0);
  const bool is_long = flags & kLongTimes;
  size_t at = 1;
  for (size_t i = 0; i < values_.times.size(); ++i) {
    if (!(flags >> i & 1)) continue;
    // A time that cannot be read leaves its place empty, but its bytes are still passed over so
    // that the later ones are found.
    values_.times[i] = is_long ? ReadLongTime(body.Sub(at)) : ReadShortTime(body.Sub(at));
    at += is_long ? kLongTimeSize : kShortTimeSize;
  }
}

void RockRidgeParser::ParseLink(ByteView body) {
  std::string& target = values_.link_target;
  for (size_t at = 1; body.Contains(at, kComponentHeaderSize);) {
    const uint8_t flags = body.U8(at);
    const std::string_view text = body.Text(at + kComponentHeaderSize, body.U8(at + 1));
    // Depends on the component before, even one from an earlier entry or area, which is why the
    // flag is a member. After "a", an empty component that continues gives "a/", and "b" then
    // makes it "a/b". The root brings its own slash.
    if (link_needs_separator_) target += '/';
    target += flags & kRoot ? "/" : flags & kParent ? ".." : flags & kCurrent ? "." : text;
    link_needs_separator_ = !(flags & (kContinues | kRoot));
    at += kComponentHeaderSize + text.size();
  }
}

}  // namespace vorx::iso9660
