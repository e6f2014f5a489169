// The one implementation of an ISO 9660, Joliet and UDF compilation.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "compilation/content/content_volume.h"
#include "compilation/data/data_settings.h"
#include "compilation/data/disc_verification.h"
#include "compilation/data/password_text.h"
#include "compilation/items/iso_item_owner.h"
#include "compilation/items/iso_items_tree.h"
#include "contracts/compilation/data_compilation.h"
#include "contracts/file_system/extension_collector.h"

namespace vorx {

class CIsolinuxBootImagePFile;

using CAbstractIsoDocBase = CExtensionCollector<CUDFCompilation, IVorxFileSystemVolumeExtension>;

// Owns the item trees and the settings of a data disc. It is filled, harvested, handed to a
// generator and destroyed, all on one thread. A derived class says where its settings come from
// and which generator it needs.
class CUDFCompilationImpl : public CAbstractIsoDocBase, public IsoItemOwner, public ContentVolume {
 public:
  // `owner` is the compilation that this one is the data part of, or null.
  explicit CUDFCompilationImpl(CCompilation* owner = nullptr);
  ~CUDFCompilationImpl() override;

  CCompilation* GetOwner() const { return owner_; }
  // For harvesting and verification; may be null.
  virtual CProgress* GetProgress() { return nullptr; }

  // ---- Settings

  DataSettings& settings() { return settings_; }
  const DataSettings& settings() const { return settings_; }

  const IsoSettings& GetIsoSettings() const { return iso_; }
  // Moves the name mode to names that the disc will have. True when anything changed.
  bool SetIsoSettings(const IsoSettings& wanted);
  // These change nothing else.
  void SetJoliet(bool joliet) { iso_.joliet = joliet; }
  void SetMode2(bool mode2) { iso_.mode2 = mode2; }
  void SetIsoVersionExtension(bool added) { iso_.version_extension = added; }
  // ISO 9660:1999 takes Joliet's place and its long names, so it switches Joliet on.
  void SetIso1999(bool iso1999);
  bool IsIso1999() const { return iso1999_; }
  // Either way it also relaxes every ISO setting.
  void SetAnyCharacters(bool any_characters);
  bool GetAnyCharacters() const { return any_characters_; }
  bool HasLongNames() const;
  virtual bool AllowSemicolonInLongNames() const;

  // A virtual partition cannot be written to DVD+RW, so this adjusts the medium mask.
  void SetUDFPartitionType(UdfPartitionType type);
  // Both take the numbers of the public interface and make the UDF mode manual.
  void SetInterfaceUDFRevision(uint32_t number) override;
  void SetInterfaceUDFPartitionType(uint32_t number);

  FileDateMode GetFileDateMode() const { return settings_.file_date_mode; }
  CPortableTime GetFixedFileDate() const { return settings_.fixed_file_date; }
  // Takes the numbers of FileDateMode and ignores others. True when the mode changed.
  bool SetFileDateMode(uint32_t mode, CPortableTime fixed_date);
  // The time that FileDateMode::Compilation gives every item.
  CPortableTime GetCompilationTime() const { return settings_.compilation_time; }
  void SetCompilationTime(CPortableTime time) { settings_.compilation_time = time; }

  const MultisessionSettings& GetMultisessionSettings() const { return multisession_; }
  // Also decides whether further sessions are allowed. True when anything changed.
  bool SetMultisessionSettings(const MultisessionSettings& wanted);

  // ---- Trees

  // Replace the tree by an empty one. The first is named "New", the second after the first.
  void InstallFirstTree();
  void InstallSecondTree();
  void RemoveSecondTree();
  CIsoItemsTree* GetFirstTree() const override { return first_tree_.get(); }
  CIsoItemsTree* GetSecondTree() const { return second_tree_.get(); }
  CBaseIsoItemInfo* GetRootItem() override { return first_tree_->GetRoot(); }
  CBaseIsoItemInfo* GetSecondRootItem() override;
  CBaseIsoItemInfo* RemoveItem(CBaseIsoItemInfo& item) override;
  void SortBothTrees(SortKind kind);
  bool HasAssociatedFile(bool in_second_tree);
  void SetChunkItem(std::unique_ptr<CBaseIsoItemInfo> item) { chunk_item_ = std::move(item); }

  // Puts the files into the order of their data on the disc. Ends early when the user aborts.
  void HarvestFileItems();
  CFileItem* GetFirstOrderedFile() override { return first_lists_.ordered; }
  CFileItem* GetFirstFixedFile() override { return first_lists_.fixed; }
  CFileItem* GetSecondOrderedFile() { return second_lists_.ordered; }
  CFileItem* GetSecondFixedFile() { return second_lists_.fixed; }

  // ---- Names

  // The setters make the name valid.
  std::u16string GetIsoVolumeName() override;
  std::u16string GetJolietVolumeName() override;
  std::u16string GetUDFVolumeName() override { return udf_volume_name_; }
  void SetIsoVolumeName(std::u16string_view name) override;
  void SetJolietVolumeName(std::u16string_view name) override;
  void SetUDFVolumeName(std::u16string_view name) override;
  // Makes them valid again, after settings have changed.
  void RevalidateVolumeNames();

  // The name that the name mode shows. The root's is a volume name.
  std::u16string GetItemName(CBaseIsoItemInfo& item);
  void SetItemName(std::u16string_view name, CBaseIsoItemInfo& item);

  struct NameLimits {
    uint32_t short_name;
    uint32_t long_name;
  };
  NameLimits GetNameLimits(const CBaseIsoItemInfo& item) const;
  // Without a name, the limit that holds for every name.
  uint32_t GetMaxNameLength(NameKind kind, std::optional<std::u16string_view> name = {}) const;
  // After settings have changed: drop the names that no longer hold, so that they are made anew.
  void ResetIsoNames();
  void FitLongNames();

  // ---- Booting

  // Null removes the image.
  void SetBootImageFile(std::unique_ptr<PFile> file);
  void SetIsolinuxBootFile(std::unique_ptr<CIsolinuxBootImagePFile> loader);
  virtual std::string GetBootCatalogIdText() const;

  // ---- For generators

  CFileItem* GetChunkItem() override { return chunk_item_.get(); }
  bool HasSecondTree() override { return settings_.second_tree != SecondTreeKind::None; }
  bool UsesSharedFatBootImage() override;
  void FillVolumeDescriptor(VolumeDescriptorInfo& info) override;
  SupplementaryDescriptorInfo GetSupplementaryDescriptorInfo() override;
  bool IsMode2() override { return iso_.mode2; }
  bool IsRockRidge() override { return settings_.rock_ridge; }
  bool OmitsIsoVersionExtension() override { return !iso_.version_extension; }
  bool IsDeeperThan8() override { return iso_.deeper_than_8; }
  bool IsMoreThan255Chars() override { return iso_.more_than_255_characters; }
  int32_t GetGeneratorValue() override;
  std::optional<BootEntry> GetBootEntry() override;
  PFile* GetBootImageFile() override { return boot_image_.get(); }
  IBootInfoTable* GetIsolinuxBootFile() override { return boot_info_table_; }
  bool IsBridge() override { return settings_.file_system == FileSystemKind::Bridge; }
  UdfMode GetUDFMode() override { return settings_.udf_mode; }
  UdfRevision GetUDFRevision() override { return settings_.udf_revision; }
  UdfPartitionType GetUDFPartitionType() override { return udf_partition_type_; }
  std::optional<uint32_t> GetImportedUDFStartBlock() override;
  ContentType GetContentType() override { return DetermineContentType(); }

  // ---- For the burn

  bool IsUDFOnly() override { return settings_.file_system == FileSystemKind::Udf; }
  bool IsFirstTrackData() override { return !ContinuesDisc(); }
  int32_t GetSessionCloseMode() override;
  bool IsIncrementalWrite() override;
  bool GetForceIncrementalFlag() override { return settings_.force_incremental; }
  void SetForceIncrementalFlag(bool forced) override { settings_.force_incremental = forced; }
  MultisessionType GetMultisessionType() override { return multisession_.type; }
  void SetMultisessionType(MultisessionType type) override { multisession_.type = type; }
  // A single-session compilation has none: it reads 0 and ignores what is set.
  uint32_t GetAttachedValue() override;
  void SetAttachedValue(uint32_t value) override;
  std::optional<CWriteProposal> GetWriteProposal() override;
  bool NeedsRecorderPreparation() override;
  bool PrepareRecorders(RecorderDrivers recorders, CProgress* progress) override;
  bool CanVerify() override;
  DiscCheckMode GetDiscCheckMode() override { return settings_.disc_check_mode; }
  bool CheckRecorderDiscs(RecorderDrivers recorders, CProgress* progress) override;
  // Of the last such check.
  const VerifyCounts& GetVerifyCounts() const { return verify_counts_; }

  // Tells every item of the first tree, and then OnRecorderEvent() that no disc is in use.
  bool NotifyEndOfBurn() override;

  // ---- Kept for generator modules

  void SetByteOption(bool on) override { date_record_.byte_option = on; }
  bool GetByteOption() override { return date_record_.byte_option != 0; }
  void GetDateTime(CompilationDateRecord& record) override { record = date_record_; }
  void SetDateTime(const CompilationDateRecord& record) override { date_record_ = record; }
  bool SetText1(std::u16string_view text) override;
  void GetText1(std::u16string& text) override { passwords_[0].CopyTo(text); }
  bool SetText2(std::u16string_view text) override;
  void GetText2(std::u16string& text) override { passwords_[1].CopyTo(text); }
  void SetTextPair(const char16_t* first, const char16_t* second) override;
  bool MakeObjectsFromTextPair(TextPairObject*& first, TextPairObject*& second) override;
  bool GetConditionalText(std::u16string& folder) override;
  CompilationVolumeRecord* GetVolumeObject() override { return &volume_record_; }

  // ---- For items

  NamingRules GetNamingRules() const override;
  uint32_t GetMaxLongNameLength(std::u16string_view own_name) const override;
  std::optional<CPortableTime> GetTimeForWriting() const override;
  bool SortsInDvdVideoOrder() const override { return HasUdf(); }

 protected:
  bool HasUdf() const { return settings_.file_system != FileSystemKind::Iso9660; }
  virtual ContentType DetermineContentType() const;
  // Whether the file is to be copied to the cache before the burn.
  virtual bool NeedsCaching(const CBaseIsoItemInfo&) { return false; }

 private:
  struct FileLists {
    CBaseIsoItemInfo* ordered = nullptr;
    CBaseIsoItemInfo* fixed = nullptr;
  };
  // The files of one pair of lists, in the order of the walk.
  struct HarvestedFiles {
    std::vector<CBaseIsoItemInfo*> fresh;  // EntryKind::New
    std::vector<CBaseIsoItemInfo*> fixed;  // EntryKind::Fixed
  };

  void ReadConfiguredDefaults();
  std::unique_ptr<CIsoItemsTree> MakeTree();
  bool ContinuesDisc() const { return multisession_.type == MultisessionType::Continue; }
  // Whether the long names are UDF's alone, with no Joliet to fit.
  bool HasOnlyUdfLongNames() const;
  std::u16string MakeLongVolumeName(std::u16string_view name, uint32_t limit) const;
  void SetRootName(std::u16string_view name);

  bool ReportHarvestProgress(uint32_t percent);
  // One walk of a tree for both kinds of files, and for its directories when they are wanted.
  void CollectFiles(const CBaseIsoItemInfo& root, HarvestedFiles& files,
                    std::vector<CBaseIsoItemInfo*>* directories);
  void MarkCachedFiles(const std::vector<CBaseIsoItemInfo*>& files);
  void SortForWriting(std::vector<CBaseIsoItemInfo*>& files);

  CCompilation* const owner_;
  DataSettings settings_;
  IsoSettings iso_;
  bool iso1999_ = false;
  bool any_characters_ = false;
  UdfPartitionType udf_partition_type_ = UdfPartitionType::Physical;
  MultisessionSettings multisession_;
  uint32_t attached_value_ = 0;
  std::u16string udf_volume_name_;

  std::unique_ptr<CIsoItemsTree> first_tree_;  // never null, and never without its root
  std::unique_ptr<CIsoItemsTree> second_tree_;
  std::unique_ptr<CBaseIsoItemInfo> chunk_item_;
  FileLists first_lists_;
  FileLists second_lists_;
  VerifyCounts verify_counts_;

  CompilationDateRecord date_record_;
  std::array<PasswordText, 2> passwords_;
  std::u16string text_pair_[2];
  CompilationVolumeRecord volume_record_;

  // After the trees, since a generated image reads them until it is destroyed.
  std::unique_ptr<PFile> boot_image_;
  IBootInfoTable* boot_info_table_ = nullptr;  // the boot image again, or null
};

}  // namespace vorx
