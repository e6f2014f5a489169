// kelimagegen: the tracks of disc images and cue sheets, session after session, as their
// compilation lays them out.
#include <memory>
#include <new>
#include <vector>

#include "contracts/burn/generator.h"
#include "contracts/compilation/image_compilation.h"
#include "formats/cd/sub_channel_numbers.h"
#include "support/errors/text_error.h"

namespace vorx::imagegen {
namespace {

// Counts the tracks of all sessions together.
constexpr size_t kMostTracks = 99;

// One track of the compilation, in its session, linked to the next track of the disc.
class ImageTrack final : public CTransferItem {
 public:
  // The source is only referred to, so the compilation's item has to outlive this track.
  ImageTrack(CTransferItem& source, int32_t session) : source_(source), session_(session) {}

  std::u16string_view GetName() const override { return source_.GetName(); }
  bool Open() override { return source_.Open(); }
  bool Read(void* buffer, uint32_t size, uint32_t* read) override {
    return source_.Read(buffer, size, read);
  }
  void Close() override { source_.Close(); }
  bool Seek(uint64_t byte) override { return source_.Seek(byte); }
  // Leads on across sessions, unlike the source's own link, which Begin() follows only to the end
  // of one session.
  CTransferItem* GetNextItem() override { return next_; }
  bool GetTrackInfo(TrackProperties& track) override { return source_.GetTrackInfo(track); }
  TRACKMODE GetSourceTrackMode() override { return source_.GetSourceTrackMode(); }
  int32_t GetSessionNumber() override { return session_; }
  PFileLocation GetDriveLocation() override { return source_.GetDriveLocation(); }

  void SetNext(CTransferItem* next) { next_ = next; }

 private:
  CTransferItem& source_;
  const int32_t session_;  // from 1
  CTransferItem* next_ = nullptr;
};

// Init() takes the compilation, Begin() builds the track list from it, and the getters then answer
// from what was gathered. The compilation is not owned and must stay alive until End(), since the
// tracks and image_ refer to it.
class ImageGenerator final : public CAbstractGenerator {
 public:
  // Closes tracks that are still open, so the source items must still exist at this point.
  ~ImageGenerator() override { End(); }

  bool Init(CProgress*, CCompilation& compilation, const CTransferSettings&) override {
    // Drops the tracks of an earlier compilation before image_ is replaced.
    End();
    // Null for a compilation that does not offer the image interface; Begin() then refuses to
    // start.
    image_ = dynamic_cast<IImageTracks*>(&compilation);
    if (!image_) {
      AddVisibleError(u"This generator writes only disc images and cue sheets.");
      return false;
    }
    return true;
  }

  bool Begin() override {
    if (!image_) return false;
    // Keeps a repeated Begin() from adding the same tracks twice.
    tracks_.clear();
    const int32_t sessions = image_->GetImageSessionCount();
    for (int32_t s = 0; s < sessions; ++s) {
      for (CTransferItem* item = image_->GetFirstTrackOfSession(s); item;
           item = item->GetNextItem()) {
        // The compilation counts sessions from 0, the tracks from 1: sessions of two and one
        // tracks give the numbers 1, 1 and 2. A session without tracks adds none here but still
        // counts in session_count_.
        tracks_.push_back(std::make_unique<ImageTrack>(*item, s + 1));
      }
    }
    if (tracks_.empty()) {
      AddVisibleError(u"The image holds no track to write.");
      return false;
    }
    if (tracks_.size() > kMostTracks) {
      AddVisibleError(u"A disc holds at most 99 tracks.");
      return false;
    }
    // Linking waits until the list is complete, as each track needs the one after it. The last
    // track keeps its null link, which ends the disc.
    for (size_t i = 0; i + 1 < tracks_.size(); ++i) tracks_[i]->SetNext(tracks_[i + 1].get());
    catalog_number_ = image_->GetMediaCatalogNumber();
    // An empty number is accepted and means that the image has none.
    if (!catalog_number_.empty() && !cd::IsCatalogNumber(catalog_number_)) {
      AddVisibleError(u"The media catalogue number of the image is not one of 13 digits.");
      return false;
    }
    cd_text_ = image_->GetCdTextPacks();
    session_count_ = sessions;
    return true;
  }

  CTransferItem* GetFirstItem() override {
    return tracks_.empty() ? nullptr : tracks_.front().get();
  }
  int32_t GetSessionCount() override { return session_count_; }
  std::optional<PacketWriteInfo> GetPacketWriteInfo() override {
    const uint32_t layer_break = image_ ? image_->GetLayer0LastBlock() : 0;
    // Zero stands for no layer break, both from the image and when there is no image, and then no
    // packet information is given.
    if (layer_break == 0) return std::nullopt;
    return PacketWriteInfo{.layer_break = static_cast<int32_t>(layer_break)};
  }
  std::string GetCatalogNumber() override { return catalog_number_; }
  std::vector<uint8_t> GetCdTextPacks() override { return cd_text_; }

  // Closes the tracks but keeps the list and its links, so they can be opened again without
  // another Begin().
  void Reset() override {
    for (const auto& track : tracks_) track->Close();
  }

  void End() override {
    // Has to come before the list is cleared, because the sources are closed through these tracks.
    Reset();
    tracks_.clear();
    catalog_number_.clear();
    cd_text_.clear();
    session_count_ = 1;
    image_ = nullptr;
  }

 private:
  IImageTracks* image_ = nullptr;
  std::vector<std::unique_ptr<ImageTrack>> tracks_;
  int32_t session_count_ = 1;
  std::string catalog_number_;
  std::vector<uint8_t> cd_text_;
};

}  // namespace
}  // namespace vorx::imagegen

// C linkage keeps the exported name plain, so that a loader can find it by that name. The result
// is null when memory runs out.
extern "C" vorx::CAbstractGenerator* OpenGenerator() {
  return new (std::nothrow) vorx::imagegen::ImageGenerator;
}
