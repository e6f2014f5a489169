// kelgenerator: the tracks of audio and mixed-mode compilations.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "contracts/burn/generator.h"
#include "contracts/compilation/cd_text_info.h"
#include "contracts/compilation/data_compilation.h"
#include "contracts/compilation/media_item.h"
#include "formats/cd/sub_channel_numbers.h"
#include "modules/generator/generator_tracks.h"
#include "platform/module.h"
#include "support/errors/text_error.h"

namespace vorx::generator {
namespace {

constexpr size_t kMostTracks = 99;

// The part of a compilation that lists audio tracks: an audio compilation itself, or the audio
// part of a mixed-mode compilation while its mixed-mode switch is on.
CGenerator* AudioPartOf(CCompilation& compilation) {
  if (auto* audio = dynamic_cast<CGenerator*>(&compilation)) return audio;
  if (!compilation.GetMixedModeFlag()) return nullptr;
  return dynamic_cast<CGenerator*>(compilation.GetTrackCompilation());
}

// The tracks of a compilation's audio items, one session of them. A mixed-mode compilation's data
// part (its ISO 9660 compilation) comes first, made by that part's own generator, in the same
// session.
class AudioGenerator final : public CAbstractGenerator {
 public:
  ~AudioGenerator() override { End(); }

  bool Init(CProgress* progress, CCompilation& compilation,
            const CTransferSettings& settings) override;
  bool Begin() override;
  bool Configure(WriteMode& mode, bool keep_sessions, bool dao_possible) override {
    return !data_ || data_->Configure(mode, keep_sessions, dao_possible);
  }
  bool SetTarget(const TargetDisc& target) override;
  CTransferItem* GetFirstItem() override;
  std::string GetCatalogNumber() override { return catalog_number_; }
  std::vector<uint8_t> GetCdTextPacks() override { return cd_text_; }
  void Reset() override;
  void End() override;

 private:
  bool BeginData();
  bool BeginAudio();
  bool TakeDiscTexts();
  void Link();

  CProgress* progress_ = nullptr;
  CGenerator* audio_ = nullptr;
  CCompilation* data_part_ = nullptr;
  const CTransferSettings* settings_ = nullptr;
  std::vector<CTransferItem*> items_;  // of the compilation, whose filters are prepared

  platform::Module data_module_;
  std::unique_ptr<CAbstractGenerator> data_;
  OpenTrackGuard guard_;
  std::vector<std::unique_ptr<DataTrack>> data_tracks_;
  std::vector<std::unique_ptr<AudioTrack>> audio_tracks_;
  std::string catalog_number_;
  std::vector<uint8_t> cd_text_;
};

bool AudioGenerator::Init(CProgress* progress, CCompilation& compilation,
                          const CTransferSettings& settings) {
  End();
  audio_ = AudioPartOf(compilation);
  data_part_ = compilation.GetIsoCompilation();
  if (!audio_ && !data_part_) {
    AddVisibleError(u"This generator writes only audio and mixed-mode compilations.");
    return false;
  }
  progress_ = progress;
  settings_ = &settings;
  return true;
}

bool AudioGenerator::Begin() {
  if (!audio_ && !data_part_) return false;
  if (BeginData() && BeginAudio() && TakeDiscTexts()) {
    Link();
    return true;
  }
  End();
  return false;
}

// The data part's generator, loaded as the burn loads the generator of a data compilation.
bool AudioGenerator::BeginData() {
  if (!data_part_) return true;
  CCompilation& data = *data_part_;
  const std::u16string name = data.GetGeneratorLibraryName(settings_, progress_);
  if (name.empty()) return false;
  data_module_ = platform::Module::Load(name);
  if (auto* open = data_module_.Find<OpenGeneratorFunction>(kOpenGeneratorName)) {
    data_.reset(open());
  }
  if (!data_) {
    AddVisibleError(u"The generator \"" + name + u"\" cannot be loaded.");
    return false;
  }
  if (!data_->Init(progress_, data, *settings_) || !data_->Begin()) return false;
  for (CTransferItem* item = data_->GetFirstItem(); item; item = item->GetNextItem()) {
    data_tracks_.push_back(std::make_unique<DataTrack>(*item, guard_));
  }
  return true;
}

// Preparing the filters gives each item the chain that fades it over the end of the one before.
bool AudioGenerator::BeginAudio() {
  const auto count = static_cast<size_t>(audio_ ? std::max(audio_->GetItemCount(), 0) : 0);
  const size_t first_number = data_tracks_.size() + 1;
  if (first_number + count == 1) {
    AddVisibleError(u"No audio track specified.");
    return false;
  }
  if (first_number + count - 1 > kMostTracks) {
    AddVisibleError(u"A CD holds at most 99 tracks.");
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    CTransferItem* item = audio_->GetItem(static_cast<int32_t>(i));
    if (!item) return false;
    items_.push_back(item);
    if (!item->PrepareFilters()) return false;
    auto track =
        std::make_unique<AudioTrack>(*item, guard_, static_cast<uint8_t>(first_number + i));
    if (!track->Describe()) return false;
    audio_tracks_.push_back(std::move(track));
  }
  return true;
}

bool AudioGenerator::TakeDiscTexts() {
  if (!audio_) return true;
  catalog_number_ = audio_->GetCatalogNumber();
  if (!catalog_number_.empty() && !cd::IsCatalogNumber(catalog_number_)) {
    AddVisibleError(u"The media catalogue number is not one of 13 digits.");
    return false;
  }
  if (CAbstractCDTextInfo* text = audio_->GetCdTextInfo()) {
    const std::span<const uint8_t> packs = text->GetPackBuffer();
    cd_text_.assign(packs.begin(), packs.end());
  }
  return true;
}

void AudioGenerator::Link() {
  std::vector<DiscTrack*> tracks;
  for (const auto& track : data_tracks_) tracks.push_back(track.get());
  for (const auto& track : audio_tracks_) tracks.push_back(track.get());
  for (size_t i = 0; i + 1 < tracks.size(); ++i) tracks[i]->SetNext(tracks[i + 1]);
}

// Only the data tracks depend on where the session begins; they stay the same objects.
bool AudioGenerator::SetTarget(const TargetDisc& target) {
  if (!data_) return true;
  guard_.CloseAny();
  if (!data_->SetTarget(target)) return false;
  CTransferItem* item = data_->GetFirstItem();
  for (const auto& track : data_tracks_) {
    if (item != &track->source_item()) return false;
    item = item->GetNextItem();
  }
  return item == nullptr;
}

CTransferItem* AudioGenerator::GetFirstItem() {
  if (!data_tracks_.empty()) return data_tracks_.front().get();
  return audio_tracks_.empty() ? nullptr : audio_tracks_.front().get();
}

void AudioGenerator::Reset() {
  guard_.CloseAny();
  if (data_) data_->Reset();
}

// Resetting the readers stops their chains and drops a track's end that was kept for a fade which
// will not be read.
void AudioGenerator::End() {
  guard_.CloseAny();
  for (CTransferItem* item : items_) item->ResetReader();
  items_.clear();
  audio_tracks_.clear();
  data_tracks_.clear();
  if (data_) data_->End();
  data_.reset();
  data_module_ = {};
  catalog_number_.clear();
  cd_text_.clear();
  audio_ = nullptr;
  data_part_ = nullptr;
  settings_ = nullptr;
  progress_ = nullptr;
}

}  // namespace
}  // namespace vorx::generator

extern "C" vorx::CAbstractGenerator* OpenGenerator() {
  return new (std::nothrow) vorx::generator::AudioGenerator;
}
