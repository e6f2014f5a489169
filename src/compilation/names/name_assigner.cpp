#include "compilation/names/name_assigner.h"

#include <algorithm>
#include <span>

#include "foundation/paths/path_syntax.h"
#include "platform/code_page.h"
#include "platform/text_case.h"

namespace vorx {
namespace {

constexpr char16_t kReplacement = u'_';
constexpr char16_t kLastAscii = 0x7F;
constexpr char16_t kLastLatin1 = 0xFF;
constexpr char16_t kFirstLongNameChar = 0x20;  // Joliet holds no control characters
constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr size_t kNoLimit = std::u16string::npos;

constexpr std::u16string_view kForbiddenInLongNames = u"\"/:*?<>\\|";

Repertoire Characters(std::u16string_view list) {
  Repertoire repertoire;
  for (char16_t c : list) repertoire.set(c);
  return repertoire;
}

Repertoire Range(char16_t first, char16_t last) {
  Repertoire repertoire;
  for (char16_t c = first; c <= last; ++c) repertoire.set(c);
  return repertoire;
}

const Repertoire kStrictIso = Range(u'0', u'9') | Range(u'A', u'Z') | Characters(u"_");
const Repertoire kRelaxedIso = kStrictIso | Characters(u" !%&'()+,-.;=");
const Repertoire kRestricted = kRelaxedIso | Range(u'a', u'z');
const Repertoire kAscii = kStrictIso | Range(u'a', u'z') | Characters(u" !#$%&'()+,-.=@[]^`{}~");
const Repertoire kDos =
    kStrictIso | Characters(u"!#$%&'()-.@^`{}~\x83") | Range(u'\xA0', kLastLatin1);
const Repertoire kMultibyte = Range(u'!', kLastLatin1);
const Repertoire kForbiddenInLong = Characters(kForbiddenInLongNames);

const Repertoire& RepertoireOf(CharacterSet character_set, bool strict) {
  switch (character_set) {
    case CharacterSet::Iso9660: return strict ? kStrictIso : kRelaxedIso;
    case CharacterSet::Ascii: return kAscii;
    case CharacterSet::Dos: return kDos;
    case CharacterSet::Multibyte: return kMultibyte;
  }
  return kStrictIso;
}

bool Contains(const Repertoire& repertoire, char16_t c) {
  return c < repertoire.size() && repertoire[c];
}

bool IsIsoLevel(NameKind kind) {
  return kind == NameKind::IsoLevel1 || kind == NameKind::IsoLevel2;
}

bool IsUpperCaseOnly(CharacterSet character_set, NameKind kind) {
  return IsIsoLevel(kind) &&
         (character_set == CharacterSet::Iso9660 || character_set == CharacterSet::Dos);
}

bool IsAllowedInLongName(char16_t c, bool allow_semicolon) {
  if (c == u';') return allow_semicolon;
  return c >= kFirstLongNameChar && !Contains(kForbiddenInLong, c);
}

bool IsLeadingSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsTrailingSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// At most `limit` code units, and never half of a surrogate pair.
std::u16string_view Head(std::u16string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  const bool splits_pair = limit > 0 && IsLeadingSurrogate(text[limit - 1]);
  return text.substr(0, splits_pair ? limit - 1 : limit);
}

// Readers take "." and ".." for directories that exist already, and drop further dots.
void ReplaceIfOnlyDots(std::u16string& name) {
  if (name.find_first_not_of(u'.') == name.npos) name.assign(name.size(), kReplacement);
}

size_t RoomLeft(size_t limit, size_t used) { return limit > used ? limit - used : 0; }

}  // namespace

bool CNameAssignerBase::SetUpCharacterRules(CharacterSet character_set, NameKind kind,
                                            bool strict) {
  kind_ = kind;
  character_set_ = character_set;
  repertoire_ = IsIsoLevel(kind) ? RepertoireOf(character_set, strict) : kStrictIso;
  allow_semicolon_ = false;
  return IsIsoLevel(kind) || kind == NameKind::Long;
}

bool CNameAssignerBase::SetUpForRules(const NamingRules& rules, NameKind kind) {
  const bool known = SetUpCharacterRules(rules.character_set, kind, /*strict=*/true);
  allow_semicolon_ = rules.allow_semicolon;
  return known;
}

void CNameAssignerBase::SetLimits(uint32_t directory_limit, uint32_t name_limit) {
  directory_limit_ = directory_limit;
  name_limit_ = name_limit;
}

void CNameAssignerBase::MakeValidName(std::u16string& name, NameKind kind, size_t limit) const {
  MakeValidPart(name, 0, name.size(), kind, limit);
}

// In place, since a directory of many items has each of their names made.
size_t CNameAssignerBase::MakeValidPart(std::u16string& name, size_t from, size_t to, NameKind kind,
                                        size_t limit) const {
  const std::u16string_view part = std::u16string_view(name).substr(from, to - from);
  const size_t kept = any_characters_ ? part.size() : Head(part, limit).size();
  name.erase(from + kept, part.size() - kept);
  const std::span<char16_t> valid(name.data() + from, kept);
  if (IsUpperCaseOnly(character_set_, kind)) {
    std::ranges::transform(valid, valid.begin(), [](char16_t c) { return ToUpperAscii(c); });
  }

  if (any_characters_ || (kind == NameKind::Long && !restricted_)) {
    std::ranges::replace_if(
        valid, [&](char16_t c) { return !IsAllowedInLongName(c, allow_semicolon_); }, kReplacement);
  } else if (restricted_ || IsIsoLevel(kind)) {
    const Repertoire& allowed = restricted_ ? kRestricted : repertoire_;
    const char16_t last = character_set_ == CharacterSet::Dos ? kLastLatin1 : kLastAscii;
    std::ranges::replace_if(
        valid, [&](char16_t c) { return c > last || !allowed[c]; }, kReplacement);
  }
  return from + kept;
}

void CNameAssignerBase::MakeValidNarrowName(std::string& name, NameKind kind, size_t limit) const {
  std::u16string wide = ConvertToWide(name);
  if (IsUpperCaseOnly(character_set_, kind)) wide = ToUpper(wide);
  MakeValidName(wide, kind, limit);
  name = ConvertToNarrow(wide);
}

// DOS gives its directories extensions, too.
bool CNameAssignerBase::HasExtension(NameRole role) const {
  return role == NameRole::File ||
         (role == NameRole::Directory && character_set_ == CharacterSet::Dos);
}

void CNameAssignerBase::MakeShortName(std::u16string& name, NameRole role) const {
  if (any_characters_) return;
  ReplaceIfOnlyDots(name);
  if (!HasExtension(role)) return MakeValidName(name, kind_, directory_limit_);
  const size_t dot = name.rfind(u'.');
  if (dot == name.npos) return MakeValidName(name, kind_, name_limit_);

  MakeValidPart(name, dot + 1, name.size(), kind_, kExtensionLimit);
  MakeValidPart(name, 0, dot, kind_, name_limit_);
}

void CNameAssignerBase::MakeFittedName(std::u16string& name, NameRole role) const {
  if (any_characters_) return;
  ReplaceIfOnlyDots(name);
  const size_t dot = HasExtension(role) ? name.rfind(u'.') : name.npos;
  if (dot == name.npos) {
    return MakeValidName(name, kind_, role == NameRole::File ? name_limit_ : directory_limit_);
  }

  const bool too_long = name.size() > name_limit_;
  const size_t extension_end =
      MakeValidPart(name, dot + 1, name.size(), kind_, too_long ? kExtensionLimit : kNoLimit);
  MakeValidPart(name, 0, dot, kind_, RoomLeft(name_limit_, extension_end - dot));
}

std::u16string CNameAssignerBase::InsertNumber(std::u16string_view name, uint32_t number,
                                               bool is_directory) const {
  std::u16string numbered;
  InsertNumber(name, number, is_directory, numbered);
  return numbered;
}

void CNameAssignerBase::InsertNumber(std::u16string_view name, uint32_t number, bool is_directory,
                                     std::u16string& numbered) const {
  if (!IsIsoLevel(kind_) && kind_ != NameKind::Long) {
    numbered.assign(name);
    return;
  }
  const std::string digits = std::to_string(number);
  const bool level1 = kind_ == NameKind::IsoLevel1;
  std::u16string_view extension = level1 || !is_directory ? ExtensionOf(name) : u"";
  const std::u16string_view stem = name.substr(0, name.size() - extension.size());

  const uint32_t limit = is_directory && !level1 ? directory_limit_ : name_limit_;
  size_t room = RoomLeft(limit, digits.size());
  if (!level1) {
    extension = Head(extension, room);
    room -= extension.size();
  }
  numbered.assign(Head(stem, room));
  numbered.append(digits.begin(), digits.end()).append(extension);
}

// The number to try is the count of the name that was tried last. Where many shortened names
// compete for the same numbers (IMG_00001.JPG to IMG_20000.JPG) such guesses go round in circles,
// so each name brings only a few of them; a directory that has used them up counts upwards instead.
void CNameAssignerBase::MakeUniqueName(CBinarySearchTree& registry, std::u16string& name,
                                       bool is_directory) const {
  constexpr uint32_t kGuessesPerName = 2;
  registry.spare_guesses_ += kGuessesPerName;

  uint32_t count = registry.AddName(name);
  if (count == 1) return;
  const std::u16string wanted = name;
  do {
    if (registry.spare_guesses_ == 0) {
      name = TakeLowestFreeNumber(registry, wanted, is_directory);
      return;
    }
    InsertNumber(wanted, count, is_directory, name);
    --registry.spare_guesses_;
    count = registry.AddName(name);
  } while (count != 1);
}

// Numbers of one length cut the name at the same place, so they form a run that all names with the
// same beginning share, and that need not be searched twice.
std::u16string CNameAssignerBase::TakeLowestFreeNumber(CBinarySearchTree& registry,
                                                       const std::u16string& name,
                                                       bool is_directory) const {
  std::u16string candidate;
  for (uint32_t first = 2, end = 10;; first = end, end *= 10) {
    uint32_t& taken = registry.taken_numbers_[InsertNumber(name, first, is_directory)];
    while (first + taken < end) {
      InsertNumber(name, first + taken++, is_directory, candidate);
      if (registry.AddNewName(candidate)) return candidate;
    }
  }
}

void CNameAssignerBase::MakeDosName(std::u16string& name, NameRole role, bool restricted) {
  CNameAssignerBase assigner;
  assigner.SetUpCharacterRules(CharacterSet::Iso9660, NameKind::IsoLevel1, /*strict=*/true);
  assigner.SetLimits(role == NameRole::Volume ? kIsoVolumeNameLimit : kIsoLevel1StemLimit,
                     kIsoLevel1StemLimit);
  if (restricted) assigner.UseRestrictedRepertoire();
  assigner.MakeShortName(name, role);
}

void CNameAssignerBase::MakeLongName(std::u16string& name, NameRole role, bool udf_only,
                                     bool long_joliet) {
  uint32_t limit = udf_only ? GetUdfNameLimit(name) : kJolietNameLimit;
  if (long_joliet) limit = kLongJolietNameLimit;
  if (role == NameRole::Volume) limit = udf_only ? kUdfVolumeNameLimit : kJolietVolumeNameLimit;

  CNameAssignerBase assigner;
  assigner.SetUpCharacterRules(CharacterSet::Iso9660, NameKind::Long, /*strict=*/true);
  assigner.SetLimits(limit, limit);
  assigner.MakeFittedName(name, role);
}

bool IsCharInRepertoire(char16_t c, CharacterSet character_set) {
  return Contains(RepertoireOf(character_set, /*strict=*/true), c);
}

bool IsCharAllowed(char16_t c, const NamingRules& rules) {
  return IsIsoLevel(rules.name_mode) ? IsCharInRepertoire(c, rules.character_set)
                                     : IsAllowedInLongName(c, rules.allow_semicolon);
}

bool IsValidName(std::u16string_view name, const NamingRules& rules) {
  return std::ranges::all_of(name, [&](char16_t c) { return IsCharAllowed(c, rules); });
}

std::u16string ListRepertoire(CharacterSet character_set) {
  const Repertoire& repertoire = RepertoireOf(character_set, /*strict=*/true);
  std::u16string characters;
  for (size_t c = 0; c < repertoire.size(); ++c) {
    if (repertoire[c]) characters += static_cast<char16_t>(c);
  }
  return characters;
}

std::u16string ListForbiddenCharacters() { return std::u16string(kForbiddenInLongNames) + u';'; }

void PairSurrogates(std::u16string& name) {
  for (size_t at = 0; at < name.size(); ++at) {
    if (IsLeadingSurrogate(name[at]) && at + 1 < name.size() && IsTrailingSurrogate(name[at + 1])) {
      ++at;
    } else if (IsLeadingSurrogate(name[at]) || IsTrailingSurrogate(name[at])) {
      name[at] = kReplacementCharacter;
    }
  }
}

uint32_t GetUdfNameLimit(std::u16string_view name) {
  const bool wide = std::ranges::any_of(name, [](char16_t c) { return c > kLastLatin1; });
  return wide ? kUdfWideNameLimit : kUdfNarrowNameLimit;
}

}  // namespace vorx
