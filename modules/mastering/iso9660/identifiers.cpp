#include "modules/mastering/iso9660/identifiers.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "formats/iso9660/rock_ridge.h"
#include "modules/mastering/iso9660/item_facts.h"
#include "platform/unicode.h"

namespace vorx::iso9660 {
namespace {

using mastering::SourceNode;

constexpr std::string_view kVersion = ";1";
// What fits a record beside an XA field; in the primary hierarchy also beside a dot, a version and
// the first Rock Ridge entries.
constexpr size_t kLongestPrimaryIdentifier = 128;
constexpr size_t kLongestLongIdentifier = 207;
// The longest name that a source can have, in UTF-8. Readers refuse a volume with far longer ones.
constexpr size_t kLongestRockRidgeName = 255 * 3;
constexpr size_t kLevel1Stem = 8;
constexpr size_t kLongestLevel2Name = 31;
constexpr size_t kLongestKeptExtension = 32;

size_t UnitSize(HierarchyKind kind) { return kind == HierarchyKind::Joliet ? 2 : 1; }

// Where the last dot is; the identifier's end without one.
size_t ExtensionStart(std::string_view identifier, HierarchyKind kind) {
  const size_t unit = UnitSize(kind);
  for (size_t end = identifier.size(); end >= unit; end -= unit) {
    if (identifier[end - 1] == '.' && (unit == 1 || identifier[end - 2] == '\0')) return end - unit;
  }
  return identifier.size();
}

std::string WantedIdentifier(const SourceNode& node, HierarchyKind kind) {
  if (kind == HierarchyKind::Enhanced) {
    return ToUtf8(FromBigEndianText(GetRecordedName(node, HierarchyKind::Joliet)));
  }
  std::string identifier = GetRecordedName(node, kind);
  // Readers drop a final dot, so it must not be what tells two names apart.
  if (kind == HierarchyKind::Primary && identifier.ends_with('.')) identifier.pop_back();
  return identifier;
}

// Nearly always so, and much cheaper to see than to claim each name: their hashes go into one
// table, at least half of it empty, where a hash that is there already is a possible twin. May
// answer a wrong "no".
bool AreAllFine(const std::vector<Entry>& entries, std::string Entry::*name,
                const UniqueIdentifiers& rules) {
  constexpr size_t kEmpty = 0;
  const size_t mask = std::bit_ceil(2 * entries.size()) - 1;
  std::vector<size_t> table(mask + 1, kEmpty);
  for (const Entry& entry : entries) {
    if (!rules.IsUsable(entry.*name)) return false;
    const size_t hash = std::max(std::hash<std::string>()(entry.*name), kEmpty + 1);
    size_t slot = hash & mask;
    for (; table[slot] != kEmpty; slot = (slot + 1) & mask) {
      if (table[slot] == hash) return false;
    }
    table[slot] = hash;
  }
  return true;
}

// Names that are fine are claimed first, so that a numbered one cannot displace them. Answers the
// entries whose names were changed.
std::vector<Entry*> MakeUnique(std::vector<Entry>& entries, std::string Entry::*name,
                               UniqueIdentifiers taken) {
  if (AreAllFine(entries, name, taken)) return {};
  std::vector<Entry*> refused;
  for (Entry& entry : entries) {
    if (!taken.Claim(entry.*name)) refused.push_back(&entry);
  }
  for (Entry* entry : refused) entry->*name = taken.ClaimSimilar(entry->*name);
  return refused;
}

// ECMA-119 9.3 compares name and extension apart, each filled up with spaces; Joliet with zeros.
// Either way a part sorts before every longer one that it begins.
std::pair<std::string_view, std::string_view> SortKey(const Entry& entry, HierarchyKind kind) {
  std::string_view text = entry.identifier;
  if (kind == HierarchyKind::Primary && text.ends_with(kVersion)) {
    text.remove_suffix(kVersion.size());
  }
  const size_t dot = kind == HierarchyKind::Primary ? ExtensionStart(text, kind) : text.size();
  return {text.substr(0, dot), text.substr(dot)};
}

}  // namespace

std::vector<Entry> NameEntries(const SourceNode& folder, const HierarchyOptions& options) {
  std::vector<Entry> entries(folder.children.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].node = folder.children[i];
    entries[i].identifier = WantedIdentifier(*entries[i].node, options.kind);
    if (options.rock_ridge) entries[i].rock_ridge_name = GetRockRidgeName(*entries[i].node);
  }
  const bool is_primary = options.kind == HierarchyKind::Primary;
  MakeUnique(entries, &Entry::identifier,
             {options.kind, is_primary ? kLongestPrimaryIdentifier : kLongestLongIdentifier});
  if (options.rock_ridge) {
    for (Entry* renamed : MakeUnique(entries, &Entry::rock_ridge_name,
                                     {HierarchyKind::Enhanced, kLongestRockRidgeName})) {
      renamed->is_renamed_for_rock_ridge = true;
    }
  }
  for (Entry& entry : entries) {
    if (!options.add_versions || entry.node->is_folder()) continue;
    const bool has_dot = entry.identifier.find('.') != std::string::npos;
    if (!has_dot && entry.identifier.size() < kLongestLevel2Name) entry.identifier += '.';
    entry.identifier += kVersion;
  }
  return entries;
}

namespace {

// The parts of an identifier as ECMA-119 9.3 orders them, with the first bytes of the name as one
// number that decides nearly every comparison alone: zeros after a short name sort it before every
// longer one that it begins, as the parts themselves do.
struct OrderKey {
  uint64_t head;
  std::string_view name;
  std::string_view extension;
  size_t index;

  static OrderKey Of(const Entry& entry, HierarchyKind kind, size_t index) {
    const auto [name, extension] = SortKey(entry, kind);
    uint64_t head = 0;
    for (size_t i = 0; i < sizeof(head); ++i) {
      head = head << 8 | (i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    }
    return {head, name, extension, index};
  }

  friend bool operator<(const OrderKey& a, const OrderKey& b) {
    if (a.head != b.head) return a.head < b.head;
    return std::tie(a.name, a.extension, a.index) < std::tie(b.name, b.extension, b.index);
  }
};

}  // namespace

// Each key is made once, not at each comparison. The sort sees the same outcomes as it would
// sorting the entries themselves, so it puts them into the same order, equal keys included.
void SortEntries(std::vector<Entry>& entries, HierarchyKind kind) {
  std::vector<OrderKey> keys;
  keys.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) keys.push_back(OrderKey::Of(entries[i], kind, i));
  std::ranges::sort(keys, std::less<>());
  std::vector<Entry> sorted;
  sorted.reserve(entries.size());
  for (const OrderKey& key : keys) sorted.push_back(std::move(entries[key.index]));
  entries = std::move(sorted);
}

bool UniqueIdentifiers::IsUsable(std::string_view identifier) const {
  return !identifier.empty() && identifier.size() <= longest_ && identifier != kSelfIdentifier &&
         identifier != kParentIdentifier;
}

bool UniqueIdentifiers::Claim(const std::string& identifier) {
  return IsUsable(identifier) && taken_.insert(identifier).second;
}

std::string UniqueIdentifiers::ClaimSimilar(const std::string& identifier) {
  size_t dot = ExtensionStart(identifier, kind_);
  if (identifier.size() - dot > kLongestKeptExtension) dot = identifier.size();
  const std::string_view stem = std::string_view(identifier).substr(0, dot);
  // The compilation has cut its names to the level that it wants, so a number must not add to one.
  size_t longest = longest_;
  if (kind_ != HierarchyKind::Enhanced) {
    longest =
        std::min(longest, identifier.size() - dot + std::max(dot, kLevel1Stem * UnitSize(kind_)));
  }
  for (std::string number;; number = Encode("_" + std::to_string(++last_number_))) {
    const std::string end = number + identifier.substr(dot);
    const size_t room = longest - std::min(longest, end.size());
    std::string candidate = std::string(stem.substr(0, CutPoint(stem, room))) + end;
    if (Claim(candidate)) return candidate;
  }
}

std::string UniqueIdentifiers::Encode(std::string_view ascii) const {
  return kind_ == HierarchyKind::Joliet ? ToBigEndianText(FromUtf8(ascii)) : std::string(ascii);
}

// The last place up to `most` bytes that is not inside a character.
size_t UniqueIdentifiers::CutPoint(std::string_view text, size_t most) const {
  if (text.size() <= most) return text.size();
  const auto continues = [&](size_t at) {
    const uint8_t byte = text[at];
    return kind_ == HierarchyKind::Joliet ? (byte & 0xFC) == 0xDC : (byte & 0xC0) == 0x80;
  };
  size_t at = most - most % UnitSize(kind_);
  while (at > 0 && continues(at)) at -= UnitSize(kind_);
  return at;
}

}  // namespace vorx::iso9660
