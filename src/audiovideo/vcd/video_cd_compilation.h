// A Video CD or a Super Video CD: its MPEG tracks, the data part that carries its file system, and
// the engine module (kelvcdengine) that lays out its folders and files from what the compilation
// tells it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audiovideo/vcd/stream_checks.h"
#include "audiovideo/vcd/video_cd_item.h"
#include "compilation/content/content_converter.h"
#include "compilation/data/api_iso_compilation.h"
#include "contracts/compilation/media_item.h"
#include "contracts/vcd/video_cd_engine.h"
#include "platform/module.h"

namespace vorx {

// Used on the thread that builds and burns it.
class CVCDCompilation : public CGeneratorCompilation, public vcd_engine::IVCDMediaDescription {
 public:
  static constexpr int32_t kEncodingQuality = 225;

  CVCDCompilation(bool super_video_cd, CProgress* progress);
  ~CVCDCompilation() override;
  CVCDCompilation(const CVCDCompilation&) = delete;
  CVCDCompilation& operator=(const CVCDCompilation&) = delete;

  bool IsKindOf(ItemKind kind) const override {
    return kind == ItemKind::VideoCdCompilation || CGeneratorCompilation::IsKindOf(kind);
  }
  std::u16string_view GetName() const override { return u"VCD Compilation"; }

  // The items, the placeholder included.
  int32_t GetListItemCount() const { return static_cast<int32_t>(items_.size()); }
  CAbstractMediaItem* GetListItem(int32_t index) const;
  // False when `index` lies past the end.
  bool InsertItemAt(int32_t index, std::unique_ptr<CAbstractMediaItem> item);
  // Null for an index past the end.
  std::unique_ptr<CAbstractMediaItem> RemoveItemAt(int32_t index);
  // The `index`-th item of the video kind; null when there is none, or when it is no VCD item.
  CAbstractMediaItem* GetVideoItem(int32_t index) const;
  CVCDItem* GetVCDItem(int32_t index) const;

  void SetVideoStandard(VideoStandard standard);
  FrameSize GetFrameSize() const { return vorx::GetFrameSize(super_video_cd_, standard_); }
  int32_t GetEncodingQuality() const { return kEncodingQuality; }
  void SetTemporaryFolder(std::u16string folder) { temporary_folder_ = std::move(folder); }
  const std::u16string& GetTemporaryFolder() const { return temporary_folder_; }

  // False with the problems for a stream that the disc does not take, or for none.
  bool CheckStreamInfo(const MpegStreamInfo* info, uint32_t* problems) const;
  CAPIIsoCompilation& GetIsoPart() { return iso_; }
  // For a Video CD, the identifiers of its CD-i application in the data part.
  void PrepareCDiApplication(int32_t option);
  // Lets the engine module add the disc's folders and files to the data part. False, after an
  // error entry, when there is no engine.
  bool BuildContent();

  // Puts the placeholder in when there is no video, links the videos in order and numbers their
  // tracks from 2.
  void ChainItems();

  // The data part, which kelisogen writes as the first track, the MPEG tracks behind it.
  CISO9660Compilation* GetIsoCompilation() override { return &iso_; }
  std::optional<CWriteProposal> GetWriteProposal() override;
  bool IsIncrementalWrite() override { return true; }
  std::u16string GetGeneratorLibraryName(const CTransferSettings* settings,
                                         CProgress* progress) override;
  // Removes the placeholder again.
  bool NotifyEndOfBurn() override;

  // CGenerator: the first video item; the list's count is not told.
  int32_t GetItemCount() override { return 0; }
  CTransferItem* GetItem(int32_t index) override;
  CAbstractCDTextInfo* GetCdTextInfo() override { return nullptr; }

  // vcd_engine::IVCDMediaDescription.
  vcd_engine::InterfaceBase* GetInterface(int32_t id) override;
  void Destroy() override {}  // the compilation is the burn's
  bool IsSuperVideoCD() override { return super_video_cd_; }
  bool GetSvcdVideosInMpegav() override { return false; }
  bool GetSvcdEntriesIdSvd() override { return false; }
  bool GetFakeScanData() override;
  int32_t GetMediaCount() override;
  int32_t GetVideoCount() override;
  int32_t GetPictureCount() override { return GetListItemCount() - GetVideoCount(); }
  int32_t GetIndexInKind(int32_t index) override;
  vcd_engine::IVideoItem* GetVideo(int32_t index) override { return GetVCDItem(index); }
  vcd_engine::IMediaItem* GetMedia(int32_t index) override;
  vcd_engine::InterfaceBase* GetPicture(int32_t /*index*/) override { return nullptr; }
  int32_t GetReserved13() override { return 0; }
  bool GetReserved14() override { return false; }
  const char16_t* GetAlbumId() override { return album_.c_str(); }
  int32_t GetVolumeCount() override { return 1; }
  int32_t GetVolumeNumber() override { return 1; }
  const char16_t* GetCDiFolder() override { return cdi_folder_.c_str(); }
  const char* GetCDiConfig(int32_t* length) override;

 private:
  bool IsVideoKind(const CAbstractMediaItem& item) const;
  bool PrepareIsoGenerator(const CTransferSettings* settings, CProgress* progress);
  // A detail entry with the options that make a Super Video CD's files readable by more players.
  void LogCompatibilityOptions();
  std::vector<CVCDFileItem*> ItemsToEncode() const;
  // Encodes the videos that are not MPEG yet, in list order, each within its share of the
  // progress. False at the first failure or an abort; the encoded files are then gone.
  bool EncodeVideos(CProgress* progress);
  bool CreateContentGenerator();
  void ReleaseContentGenerator();

  const bool super_video_cd_;
  VideoStandard standard_ = VideoStandard::Pal;
  std::u16string album_;
  std::u16string cdi_folder_;
  std::string cdi_config_;
  std::u16string temporary_folder_;
  // Unloaded after the data part, whose files may hold the engine's producers.
  platform::Module engine_;
  CAPIIsoCompilation iso_;
  std::vector<std::unique_ptr<CAbstractMediaItem>> items_;
  CVCDDummyItem* dummy_ = nullptr;  // in items_ while it is there
  VorxPtr<CCompilationContentConverter> content_;
  vcd_engine::IContentGenerator* generator_ = nullptr;
};

}  // namespace vorx
