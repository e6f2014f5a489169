// kelvcdengine: the folders and files with which a Video CD or a Super Video CD describes its MPEG
// tracks, added to the compilation's data part.
//
// A Video CD gets VCD/ with INFO.VCD at block 150 and ENTRIES.VCD at block 151, MPEGAV/ with an
// AVSEQnn.DAT for each track, and the empty folders CDI/, SEGMENT/ and EXT/. A Super Video CD gets
// SVCD/ with INFO.SVD, ENTRIES.SVD, TRACKS.SVD and SEARCH.DAT, and MPEG2/ (or MPEGAV/) with an
// AVSEQnn.MPG for each track, and EXT/SCANDATA.DAT unless the compilation asks for no scan
// information. The CD-i application is not among them: a player of the disc's
// standard needs none.
//
// Each file of a track lies in the CD track that its item value names, where the data track's
// generator places it; its size is the track's in blocks of 2048 bytes. The descriptors are made
// when the data track is written, from the block at which the layout placed each track (the video's
// engine value).
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "contracts/vcd/video_cd_engine.h"
#include "disc_layout.h"

namespace vorx::vcd_engine {
namespace {

using FileSystemContent::IDataInputStream2;
using FileSystemContent::IDirectoryContainer;
using FileSystemContent::IDirectoryEntryContainer2;
using FileSystemContent::IFileProducer;

constexpr uint32_t kBlockSize = 2048;
constexpr int32_t kProduced = 0;
constexpr int32_t kNotPlaced = 1;
constexpr int32_t kWriteFailed = 2;
constexpr int32_t kNotInDataTrack = 3;

enum class DescriptorFile { Info, Entries, Tracks, Search, Scan };

// The file number that the track's sub-headers carry: a Video CD's track number less one; a Super
// Video CD's MPEG sectors carry 1.
uint8_t XaFileNumber(int32_t index, bool super_video_cd) {
  constexpr uint8_t kSuperVideoCdFileNumber = 1;
  return super_video_cd ? kSuperVideoCdFileNumber
                        : static_cast<uint8_t>(VideoTrackNumber(index) - 1);
}

std::vector<uint8_t> BytesOf(const DiscDescriptors& disc, DescriptorFile file) {
  auto whole = [](const vcd::Descriptor& d) { return std::vector<uint8_t>(d.begin(), d.end()); };
  switch (file) {
    case DescriptorFile::Info: return whole(disc.info.Write());
    case DescriptorFile::Entries: return whole(disc.entries.Write());
    case DescriptorFile::Tracks: return whole(disc.tracks.Write());
    case DescriptorFile::Search: {
      std::vector<uint8_t> bytes = disc.search.Write();
      bytes.resize(disc.search.Size());
      return bytes;
    }
    case DescriptorFile::Scan: {
      std::vector<uint8_t> bytes = disc.scan.Write();
      bytes.resize(disc.scan.Size());
      return bytes;
    }
  }
  return {};
}

// Writes one of the descriptors as the disc is at the time.
class DescriptorProducer final : public IFileProducer {
 public:
  DescriptorProducer(IVCDMediaDescription& disc, DescriptorFile file) : disc_(disc), file_(file) {}

  void* Destroy(uint32_t /*flags*/) override {
    delete this;
    return nullptr;
  }
  int32_t Produce(IDataInputStream2* stream) override {
    const std::optional<DiscDescriptors> disc = DescribeDisc(disc_);
    if (!disc) return kNotPlaced;
    const std::vector<uint8_t> bytes = BytesOf(*disc, file_);
    return stream && stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()))
               ? kProduced
               : kWriteFailed;
  }
  void Release() override { delete this; }

 private:
  IVCDMediaDescription& disc_;
  const DescriptorFile file_;
};

// The data of an MPEG file lies in its own track, never in the data track.
class TrackFileProducer final : public IFileProducer {
 public:
  void* Destroy(uint32_t /*flags*/) override {
    delete this;
    return nullptr;
  }
  int32_t Produce(IDataInputStream2* /*stream*/) override { return kNotInDataTrack; }
  void Release() override { delete this; }
};

class ContentGenerator final : public IContentGenerator {
 public:
  ContentGenerator(IVCDMediaDescription& disc, FileSystemContent::IFileSystemDescContainer& content)
      : disc_(disc), content_(content) {}

  InterfaceBase* GetInterface(int32_t /*id*/) override { return nullptr; }
  void Destroy() override { delete this; }

  bool BuildContent() override {
    IDirectoryContainer* root = content_.GetRootContainer();
    if (!root) return false;
    const bool super = disc_.IsSuperVideoCD();
    return AddDescriptors(*root, super) && AddTrackFiles(*root, super) &&
           AddFolder(*root, u"CDI") && AddFolder(*root, u"EXT") && AddFolder(*root, u"SEGMENT");
  }
  void PrepareCDiApplication(int32_t /*option*/) override {}
  void Prepare() override { ForgetPlacement(); }
  void Reserved5() override {}
  void AfterItemsChained() override {}
  void Reserved7() override {}
  void Reserved8() override {}
  void Reserved9() override {}
  void BeforePictures() override {}
  void Reserved11() override {}
  void Reserved12() override {}
  void Release() override { delete this; }

 private:
  static IDirectoryContainer* AddFolder(IDirectoryContainer& parent, const char16_t* name) {
    if (IDirectoryContainer* existing = parent.FindDirectory(name)) return existing;
    return parent.AddDirectory(name, 0);
  }

  bool AddDescriptor(IDirectoryContainer& folder, const char16_t* name, DescriptorFile file,
                     uint64_t size, std::optional<uint32_t> block = std::nullopt) {
    auto* producer = new (std::nothrow) DescriptorProducer(disc_, file);
    if (!producer) return false;
    IDirectoryEntryContainer2* entry = folder.AddProducedFile(name, producer, size, 0, 0);
    if (!entry) {
      producer->Release();
      return false;
    }
    if (block) entry->SetFixedStartBlock(*block);
    return true;
  }

  bool AddDescriptors(IDirectoryContainer& root, bool super) {
    IDirectoryContainer* folder = AddFolder(root, super ? u"SVCD" : u"VCD");
    if (!folder) return false;
    const char16_t* info = super ? u"INFO.SVD" : u"INFO.VCD";
    const char16_t* entries = super ? u"ENTRIES.SVD" : u"ENTRIES.VCD";
    if (!AddDescriptor(*folder, info, DescriptorFile::Info, kBlockSize, vcd::kInfoBlock) ||
        !AddDescriptor(*folder, entries, DescriptorFile::Entries, kBlockSize, vcd::kEntriesBlock)) {
      return false;
    }
    if (!super) return true;
    const std::optional<DiscDescriptors> sized = DescribeDisc(disc_, Placement::Ignored);
    return sized && AddDescriptor(*folder, u"TRACKS.SVD", DescriptorFile::Tracks, kBlockSize) &&
           AddDescriptor(*folder, u"SEARCH.DAT", DescriptorFile::Search, sized->search.Size()) &&
           AddScanData(root, *sized);
  }

  bool AddScanData(IDirectoryContainer& root, const DiscDescriptors& sized) {
    if (!disc_.GetFakeScanData()) return true;
    IDirectoryContainer* folder = AddFolder(root, u"EXT");
    return folder &&
           AddDescriptor(*folder, u"SCANDATA.DAT", DescriptorFile::Scan, sized.scan.Size());
  }

  bool AddTrackFiles(IDirectoryContainer& root, bool super) {
    const bool in_mpegav = !super || disc_.GetSvcdVideosInMpegav();
    IDirectoryContainer* folder = AddFolder(root, in_mpegav ? u"MPEGAV" : u"MPEG2");
    if (!folder) return false;
    const int32_t count = disc_.GetVideoCount();
    for (int32_t i = 0; i < count; ++i) {
      IVideoItem* video = disc_.GetVideo(i);
      if (!video) continue;
      char name[16];
      std::snprintf(name, sizeof name, super ? "AVSEQ%02d.MPG" : "AVSEQ%02d.DAT", i + 1);
      const std::u16string wide(name, name + std::char_traits<char>::length(name));
      auto* producer = new (std::nothrow) TrackFileProducer;
      if (!producer) return false;
      IDirectoryEntryContainer2* entry = folder->AddProducedFile(
          wide.c_str(), producer, uint64_t{video->GetBlockCount()} * kBlockSize, 0, 0);
      if (!entry) {
        producer->Release();
        return false;
      }
      entry->SetItemValue(VideoTrackNumber(i));
      entry->SetByteValue(XaFileNumber(i, super));
      entry->SetFileFlags(true, IDirectoryEntryContainer2::kInLaterTrack);
    }
    return true;
  }

  void ForgetPlacement() {
    const int32_t count = disc_.GetVideoCount();
    for (int32_t i = 0; i < count; ++i) {
      if (IVideoItem* video = disc_.GetVideo(i)) video->SetEngineValue(kUnplaced);
    }
  }

  IVCDMediaDescription& disc_;
  FileSystemContent::IFileSystemDescContainer& content_;
};

}  // namespace
}  // namespace vorx::vcd_engine

extern "C" vorx::vcd_engine::IContentGenerator* CreateVCDContentGenerator(
    vorx::vcd_engine::IVCDMediaDescription* description,
    vorx::FileSystemContent::IFileSystemDescContainer* content) {
  if (!description || !content) return nullptr;
  return new (std::nothrow) vorx::vcd_engine::ContentGenerator(*description, *content);
}
