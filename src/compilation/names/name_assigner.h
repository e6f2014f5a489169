// Turns any text into a name that a file system can store.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "compilation/names/name_registry.h"
#include "compilation/names/naming_rules.h"

namespace vorx {

enum class NameRole { File, Directory, Volume };

// A set of characters up to U+00FF.
using Repertoire = std::bitset<256>;

// Holds the character rules and the limits for one kind of name. It knows nothing of items:
// item_names.h applies it to a tree.
class CNameAssignerBase {
 public:
  // False for a kind other than the two ISO levels and Long; the strict ISO 9660 repertoire is then
  // in force. Only that character set has a form that is not strict.
  bool SetUpCharacterRules(CharacterSet character_set, NameKind kind, bool strict);
  // The strict rules of a compilation, with its choice about semicolons.
  bool SetUpForRules(const NamingRules& rules, NameKind kind);
  // From now on only letters, digits and a little punctuation pass, whatever the kind.
  void UseRestrictedRepertoire() { restricted_ = true; }
  // From now on MakeShortName() and MakeFittedName() change nothing.
  void UseAnyCharacters() { any_characters_ = true; }
  // `name_limit` is for files: the part before the extension at level 1, else the whole name.
  void SetLimits(uint32_t directory_limit, uint32_t name_limit);

  // Replaces what the rules do not allow by '_' and cuts the name to the limit.
  void MakeValidName(std::u16string& name, NameKind kind, size_t limit) const;
  // The same for text in the system's code page.
  void MakeValidNarrowName(std::string& name, NameKind kind, size_t limit) const;
  // A valid 8.3 name.
  void MakeShortName(std::u16string& name, NameRole role) const;
  // A valid level-2 or long name. One that is too long keeps three characters of its extension.
  void MakeFittedName(std::u16string& name, NameRole role) const;

  // The name with the number before its extension, within the limits.
  std::u16string InsertNumber(std::u16string_view name, uint32_t number, bool is_directory) const;
  // The same into `numbered`, which must not hold `name`.
  void InsertNumber(std::u16string_view name, uint32_t number, bool is_directory,
                    std::u16string& numbered) const;
  // Registers the name and leaves it as it is when it is free, else makes it a numbered form of
  // itself: README.TXT, README2.TXT, README3.TXT. Naming a directory takes time in proportion to
  // its size.
  void MakeUniqueName(CBinarySearchTree& registry, std::u16string& name, bool is_directory) const;

  // Single names, without a compilation.
  static void MakeDosName(std::u16string& name, NameRole role, bool restricted);
  static void MakeLongName(std::u16string& name, NameRole role, bool udf_only, bool long_joliet);

 private:
  bool HasExtension(NameRole role) const;
  // MakeValidName() of name[from, to), which it may shorten; answers where that part ends now.
  size_t MakeValidPart(std::u16string& name, size_t from, size_t to, NameKind kind,
                       size_t limit) const;
  std::u16string TakeLowestFreeNumber(CBinarySearchTree& registry, const std::u16string& name,
                                      bool is_directory) const;

  NameKind kind_ = NameKind::Own;
  CharacterSet character_set_ = CharacterSet::Iso9660;
  Repertoire repertoire_;
  uint32_t directory_limit_ = 0;
  uint32_t name_limit_ = 0;
  bool allow_semicolon_ = false;
  bool restricted_ = false;
  bool any_characters_ = false;
};

// Whether a level-1 or level-2 name may hold the character. Unknown sets count as ISO 9660.
bool IsCharInRepertoire(char16_t c, CharacterSet character_set);
// Whether a name in the compilation's name mode may hold the character, or all of them.
bool IsCharAllowed(char16_t c, const NamingRules& rules);
bool IsValidName(std::u16string_view name, const NamingRules& rules);
// The characters that level-1 and level-2 names of the set may hold, in ascending order.
std::u16string ListRepertoire(CharacterSet character_set);
// Those that no name may hold, the semicolon among them.
std::u16string ListForbiddenCharacters();

// Turns each surrogate without its partner into U+FFFD: long names are UTF-16 on the disc, which
// a name read from bytes that are not UTF-8 need not be.
void PairSurrogates(std::u16string& name);

// UDF stores one byte for each character, or two as soon as one of them needs it.
uint32_t GetUdfNameLimit(std::u16string_view name);

}  // namespace vorx
