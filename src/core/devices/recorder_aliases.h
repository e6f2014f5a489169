// Lets a drive pass under another name. The settings hold one line for each alias, in the section
// "RecAlias" under "Alias00000", "Alias00001" and so on without a gap:
//
//   vendor, product; substitute vendor, substitute product
#pragma once

#include <optional>
#include <string_view>

#include "core/devices/recorder_info.h"

namespace vorx {

class CAbstractRecorderAliasDataBase {
 public:
  virtual ~CAbstractRecorderAliasDataBase() = default;

  virtual bool HasAlias(const InquiryData& inquiry) = 0;
  // The data with the substitute names; none without an alias, or when its line is malformed.
  virtual std::optional<InquiryData> GetAliasInquiry(const InquiryData& inquiry) = 0;
};

class CRecorderAliasDataBase : public CAbstractRecorderAliasDataBase {
 public:
  bool HasAlias(const InquiryData& inquiry) override;
  std::optional<InquiryData> GetAliasInquiry(const InquiryData& inquiry) override;
};

// Blanks around the names and their case do not count.
bool AliasLineMatches(const InquiryData& inquiry, std::u16string_view line);
// False for a malformed line.
bool ApplyAliasLine(std::u16string_view line, InquiryData& inquiry);

}  // namespace vorx
