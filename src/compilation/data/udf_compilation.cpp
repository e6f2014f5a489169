// A data compilation's settings and trees.
#include "compilation/data/udf_compilation.h"

#include <utility>

#include "compilation/boot/isolinux_boot_image.h"
#include "compilation/items/item_walk.h"
#include "core/api/vorx_api.h"
#include "formats/iso9660/el_torito.h"
#include "platform/code_page.h"
#include "support/settings.h"

namespace vorx {
namespace {

constexpr std::u16string_view kSettingsSection = u"IsoDoc";
// How the setting "IsoConversion" spells the two levels.
constexpr int32_t kConfiguredLevel1 = 1;
constexpr int32_t kConfiguredLevel2 = 3;

constexpr int32_t kCloseModeOfContinuedDisc = 0;

bool ReadSwitch(std::u16string_view key, bool default_value) {
  return GetSettingInt(kSettingsSection, key, default_value) != 0;
}

CPortableTime StartOfThisMinute() {
  const CPortableTime now = CPortableTime::Now();
  return now - CPortableTimeSpan(now.GetSecond());
}

UdfRevision RevisionOfInterfaceNumber(uint32_t number) {
  switch (number) {
    case VORX_UDF_REVISION_102: return UdfRevision::V102;
    case VORX_UDF_REVISION_150: return UdfRevision::V150;
    case VORX_UDF_REVISION_200: return UdfRevision::V200;
    case VORX_UDF_REVISION_201: return UdfRevision::V201;
    case VORX_UDF_REVISION_250: return UdfRevision::V250;
    case VORX_UDF_REVISION_260: return UdfRevision::V260;
    default: return UdfRevision::NotChosen;
  }
}

UdfPartitionType PartitionTypeOfInterfaceNumber(uint32_t number) {
  switch (number) {
    case VORX_UDF_PARTITION_PHYSICAL: return UdfPartitionType::Physical;
    case VORX_UDF_PARTITION_VIRTUAL: return UdfPartitionType::Virtual;
    case VORX_UDF_PARTITION_SPARABLE: return UdfPartitionType::Sparable;
    default: return UdfPartitionType::NotChosen;
  }
}

}  // namespace

CUDFCompilationImpl::CUDFCompilationImpl(CCompilation* owner) : owner_(owner) {
  settings_.dates.creation = settings_.dates.modification = StartOfThisMinute();
  settings_.fixed_file_date = CPortableTime::Now();
  ReadConfiguredDefaults();
  InstallFirstTree();
}

CUDFCompilationImpl::~CUDFCompilationImpl() = default;

void CUDFCompilationImpl::ReadConfiguredDefaults() {
  const CharacterSet usual =
      platform::HasDoubleByteCodePage() ? CharacterSet::Multibyte : CharacterSet::Iso9660;
  iso_.character_set =
      static_cast<CharacterSet>(GetSettingInt(kSettingsSection, u"CharsSet", ToNumber(usual)));
  iso_.joliet = ReadSwitch(u"Joliet", true);
  iso_.deeper_than_8 = ReadSwitch(u"DeeperThan8", true);
  iso_.more_than_255_characters = ReadSwitch(u"MoreThan255Chars", true);
  if (GetSettingInt(kSettingsSection, u"IsoConversion", kConfiguredLevel1) == kConfiguredLevel2) {
    iso_.level = NameKind::IsoLevel2;
  }
  settings_.use_dos_names = ReadSwitch(u"UseDOSFileNames", true);
  settings_.update_dos_names_when_continuing =
      ReadSwitch(u"UpdateDOSNamesAtMultisessionContinue", false);
}

// ---- Settings

bool CUDFCompilationImpl::SetIsoSettings(const IsoSettings& wanted) {
  const IsoSettings before = std::exchange(iso_, wanted);
  NameKind& mode = settings_.name_mode;
  if (iso_.level != before.level && mode != NameKind::Own) mode = iso_.level;
  if ((iso_.joliet && !before.joliet) || iso1999_) mode = NameKind::Long;
  if (mode == NameKind::Long && !HasLongNames()) mode = iso_.level;
  return iso_ != before;
}

void CUDFCompilationImpl::SetIso1999(bool iso1999) {
  iso1999_ = iso1999;
  if (iso1999) iso_.joliet = true;
}

void CUDFCompilationImpl::SetAnyCharacters(bool any_characters) {
  any_characters_ = any_characters;
  SetIsoSettings(
      {.level = iso_.level, .character_set = CharacterSet::Multibyte, .long_joliet_names = true});
}

bool CUDFCompilationImpl::HasLongNames() const { return iso_.joliet || HasUdf(); }

bool CUDFCompilationImpl::HasOnlyUdfLongNames() const {
  return settings_.file_system == FileSystemKind::Udf || (HasUdf() && !iso_.joliet);
}

bool CUDFCompilationImpl::AllowSemicolonInLongNames() const {
  return HasOnlyUdfLongNames() || GetSettingInt(u"General", u"AllowSemicolonInJolietNames", 0) != 0;
}

void CUDFCompilationImpl::SetUDFPartitionType(UdfPartitionType type) {
  using enum DISC_MEDIA_TYPE;
  if (const DISC_MEDIA_TYPE mask = GetMediumTypeMask(); HasAny(mask, DVD_P | DVD_P_R9)) {
    SetMediumTypeMask(type == UdfPartitionType::Virtual ? mask & ~DVD_P_RW : mask | DVD_P_RW);
  }
  udf_partition_type_ = type;
}

void CUDFCompilationImpl::SetInterfaceUDFRevision(uint32_t number) {
  settings_.udf_revision = RevisionOfInterfaceNumber(number);
  settings_.udf_mode = UdfMode::Manual;
}

void CUDFCompilationImpl::SetInterfaceUDFPartitionType(uint32_t number) {
  SetUDFPartitionType(PartitionTypeOfInterfaceNumber(number));
  settings_.udf_mode = UdfMode::Manual;
}

bool CUDFCompilationImpl::SetMultisessionSettings(const MultisessionSettings& wanted) {
  settings_.multisession_allowed = wanted.type != MultisessionType::None;
  return std::exchange(multisession_, wanted) != wanted;
}

std::optional<uint32_t> CUDFCompilationImpl::GetImportedUDFStartBlock() {
  return settings_.imported_udf_start_block;
}

ContentType CUDFCompilationImpl::DetermineContentType() const {
  if (settings_.dvd_video_content || settings_.udf_mode == UdfMode::DvdVideo) {
    return ContentType::DvdVideo;
  }
  return settings_.other_video_content ? ContentType::OtherVideo : ContentType::Data;
}

bool CUDFCompilationImpl::SetFileDateMode(uint32_t mode, CPortableTime fixed_date) {
  if (mode > ToNumber(FileDateMode::Fixed)) return false;
  settings_.fixed_file_date = fixed_date;
  const auto wanted = static_cast<FileDateMode>(mode);
  return std::exchange(settings_.file_date_mode, wanted) != wanted;
}

std::optional<CPortableTime> CUDFCompilationImpl::GetTimeForWriting() const {
  switch (settings_.file_date_mode) {
    case FileDateMode::Compilation: return settings_.compilation_time;
    case FileDateMode::Fixed: return settings_.fixed_file_date;
    default: return std::nullopt;
  }
}

// ---- Trees

std::unique_ptr<CIsoItemsTree> CUDFCompilationImpl::MakeTree() {
  auto root = std::make_unique<CBaseIsoItemInfo>(this);
  const CPortableTime added = root->GetAddedTime();
  root->SetCreationTime(added);
  root->SetAccessTime(added);
  root->SetModificationTime(added);
  root->SetFlags(ItemFlagsA::Structural, true);
  root->AddAttributes(kFileAttributeDirectory);
  auto tree = std::make_unique<CIsoItemsTree>();
  tree->SetRoot(std::move(root));
  return tree;
}

void CUDFCompilationImpl::InstallFirstTree() {
  first_lists_ = {};
  first_tree_ = MakeTree();
  SetIsoVolumeName(u"NEW");
  SetJolietVolumeName(u"New");
  SetUDFVolumeName(u"New");
}

void CUDFCompilationImpl::InstallSecondTree() {
  RemoveSecondTree();
  second_tree_ = MakeTree();
  for (const NameKind kind :
       {NameKind::Own, NameKind::IsoLevel1, NameKind::IsoLevel2, NameKind::Long}) {
    second_tree_->GetRoot()->SetNameOfKind(kind, GetRootItem()->GetHeldName(kind));
  }
}

void CUDFCompilationImpl::RemoveSecondTree() {
  first_lists_ = second_lists_ = {};
  second_tree_.reset();
}

CBaseIsoItemInfo* CUDFCompilationImpl::GetSecondRootItem() {
  return second_tree_ ? second_tree_->GetRoot() : nullptr;
}

CBaseIsoItemInfo* CUDFCompilationImpl::RemoveItem(CBaseIsoItemInfo& item) {
  first_lists_ = {};
  return IsoItemOwner::RemoveItem(item);
}

void CUDFCompilationImpl::SortBothTrees(SortKind kind) {
  first_tree_->Sort(kind);
  if (second_tree_) second_tree_->Sort(kind);
}

bool CUDFCompilationImpl::HasAssociatedFile(bool in_second_tree) {
  CBaseIsoItemInfo* const root = in_second_tree ? GetSecondRootItem() : GetRootItem();
  if (root == nullptr) return false;
  for (const CBaseIsoItemInfo& item : Subtree(*root)) {
    if (item.TestFlags(ItemFlagsA::Associated)) return true;
  }
  return false;
}

// ---- Booting

void CUDFCompilationImpl::SetBootImageFile(std::unique_ptr<PFile> file) {
  boot_info_table_ = nullptr;
  boot_image_ = std::move(file);
}

void CUDFCompilationImpl::SetIsolinuxBootFile(std::unique_ptr<CIsolinuxBootImagePFile> loader) {
  boot_info_table_ = loader.get();
  boot_image_ = std::move(loader);
}

int32_t CUDFCompilationImpl::GetGeneratorValue() { return GetVorxAPI().settings().generator_value; }

bool CUDFCompilationImpl::UsesSharedFatBootImage() {
  return settings_.boot.image_kind == BootImageKind::SharedFat;
}

std::string CUDFCompilationImpl::GetBootCatalogIdText() const {
  const std::string& application = settings_.iso_texts.application;
  return application.empty() ? kProductDisplayName : application;
}

std::optional<BootEntry> CUDFCompilationImpl::GetBootEntry() {
  const BootSettings& boot = settings_.boot;
  if (!boot.bootable) return std::nullopt;
  iso9660::BootCatalog catalog{.validation = {.platform = static_cast<uint8_t>(boot.platform),
                                              .id_text = GetBootCatalogIdText()},
                               .initial = {.bootable = true,
                                           .media_type = static_cast<uint8_t>(boot.emulation),
                                           .load_segment = boot.load_segment,
                                           .sector_count = boot.sector_count}};
  if (!boot.expert_settings) {
    if (boot.image_kind != BootImageKind::LogicalDrive)
      catalog.initial.media_type = VORX_BOOT_FLOPPY_1440;
    catalog.initial.load_segment = BootSettings::kStandardLoadSegment;
    catalog.initial.sector_count = BootSettings::kStandardSectorCount;
  }
  return catalog.Write();
}

// ---- For the burn

int32_t CUDFCompilationImpl::GetSessionCloseMode() {
  return ContinuesDisc() ? kCloseModeOfContinuedDisc : CCompilation::GetSessionCloseMode();
}

bool CUDFCompilationImpl::IsIncrementalWrite() {
  const bool is_sparable = HasUdf() && udf_partition_type_ == UdfPartitionType::Sparable;
  const bool starts_iso_on_bd_r =
      HasAny(GetMediumTypeMask(), DISC_MEDIA_TYPE::BD_ANY_R) && !IsUDFOnly() && !ContinuesDisc();
  return settings_.force_incremental || settings_.boot.bootable || is_sparable ||
         starts_iso_on_bd_r;
}

uint32_t CUDFCompilationImpl::GetAttachedValue() {
  if (multisession_.type == MultisessionType::None) attached_value_ = 0;
  return attached_value_;
}

void CUDFCompilationImpl::SetAttachedValue(uint32_t value) {
  if (multisession_.type != MultisessionType::None) attached_value_ = value;
}

bool CUDFCompilationImpl::CanVerify() {
  const bool is_virtual_udf = IsUDFOnly() && udf_partition_type_ == UdfPartitionType::Virtual;
  return !is_virtual_udf && !settings_.force_incremental;
}

bool CUDFCompilationImpl::NotifyEndOfBurn() {
  for (CBaseIsoItemInfo& item : Subtree(*GetRootItem())) item.NotifyEndOfBurn();
  OnRecorderEvent(DISC_MEDIA_TYPE::NONE);
  return true;
}

// ---- Kept for generator modules

bool CUDFCompilationImpl::SetText1(std::u16string_view text) {
  passwords_[0].SetText(text);
  return true;
}

bool CUDFCompilationImpl::SetText2(std::u16string_view text) {
  passwords_[1].SetText(text);
  return true;
}

void CUDFCompilationImpl::SetTextPair(const char16_t* first, const char16_t* second) {
  const bool given = first != nullptr && second != nullptr;
  text_pair_[0] = given ? first : u"";
  text_pair_[1] = given ? second : u"";
}

bool CUDFCompilationImpl::MakeObjectsFromTextPair(TextPairObject*& first, TextPairObject*& second) {
  first = second = nullptr;
  // No module makes such objects, so a pair that is in use cannot have them.
  return date_record_.uses_text_pair == 0;
}

bool CUDFCompilationImpl::GetConditionalText(std::u16string& folder) {
  if (date_record_.uses_text_pair == 0) return false;
  const std::u16string& path = text_pair_[0];
  const size_t separator = path.find_last_of(u"\\/");
  folder = separator == std::u16string::npos ? u"" : path.substr(0, separator);
  return true;
}

bool CUDFCompilationImpl::CheckRecorderDiscs(RecorderDrivers recorders, CProgress* progress) {
  if (recorders.empty() || progress == nullptr) return false;
  return VerifyDiscs(*this, recorders, *progress, verify_counts_);
}

}  // namespace vorx
