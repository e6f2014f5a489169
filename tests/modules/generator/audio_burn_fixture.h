// An audio compilation built by hand, its tracks made by kelgenerator and burned by the transfer
// engine through kelmmc to a simulated CD-R.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audiovideo/audio/compilation/audio_compilation.h"
#include "audiovideo/audio/wave_audio_item.h"
#include "contracts/burn/generator.h"
#include "contracts/module_names.h"
#include "contracts/progress.h"
#include "core/cd_text/cd_text_info.h"
#include "platform/unicode.h"
#include "support/errors/error_list.h"
#include "tests/modules/mmc/driver_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {

// The compilation that the burn call would build, with a media catalogue number of its own.
class HandBuiltCompilation : public CAPIAudioCompilation {
 public:
  HandBuiltCompilation() : CAPIAudioCompilation(&cd_text) {}

  std::string GetCatalogNumber() override { return catalog_number; }

  template <typename Item>
  Item& Add(std::unique_ptr<Item> item) {
    Item& added = *item;
    EXPECT_TRUE(InsertItem(GetItemCount(), std::move(item)));
    return added;
  }

  CDTextInfo cd_text;
  std::string catalog_number;
};

// Asks to stop once a pass has done this many blocks.
class Aborter : public CProgress {
 public:
  bool SetProgress(uint32_t done, uint32_t) override { return done >= abort_at; }
  uint32_t abort_at = UINT32_MAX;
};

struct BurnOptions {
  WriteMode mode = WriteMode::DiscAtOnce;
  DriveTraits traits;
  bool verify = false;
};

// One burn of a compilation to a blank CD-R.
class AudioBurn {
 public:
  explicit AudioBurn(const BurnOptions& options = {})
      : options_(options), rig("cd-r", options.traits) {
    settings.recorders = {rig.operator->()};
    settings.write_mode = options.mode;
    settings.speed = kMaxSpeed;
    if (auto* open = module_.Find<OpenGeneratorFunction>(kOpenGeneratorName)) {
      generator.reset(open());
    }
    transfer = OpenTransfer(settings, kTransferVersion);
  }
  ~AudioBurn() {
    if (transfer) transfer->Close();
  }

  // Connects, runs the passes and, when asked, verifies. False at the first step that fails.
  bool Burn(CCompilation& compilation,
            std::initializer_list<TransferPass> passes = {TransferPass::Write}) {
    ERRClearErrors();
    if (!generator || !transfer || !transfer->Connect(*generator, compilation, progress)) {
      return false;
    }
    for (TransferPass pass : passes) {
      if (!transfer->Run(pass)) return false;
    }
    return !options_.verify || transfer->Run(TransferPass::Verify);
  }

  // With the entries meant for diagnosis.
  static std::string LastError() { return ToUtf8(GetLatestErrorDescription(true)); }

 private:
  BurnOptions options_;
  platform::Module module_ = platform::Module::Load(kOtherGeneratorModule);

 public:
  Rig rig;
  CTransferSettings settings;
  Aborter progress;
  std::unique_ptr<CAbstractGenerator> generator;
  std::unique_ptr<CAbstractTransfer> transfer;
};

// A WAV file of CD audio made by sox: `effect` follows "synth SECONDS".
inline void MakeWave(const TempFolder& folder, const std::string& name, double seconds,
                     const std::string& effect) {
  MustRun("sox -n -r 44100 -c 2 -b 16 " + Quote(folder.Host(name)) + " synth " +
          std::to_string(seconds) + " " + effect);
}

inline std::unique_ptr<CWaveAudioItem> WaveItem(const TempFolder& folder, const std::string& name,
                                                int32_t pause_frames) {
  auto item = std::make_unique<CWaveAudioItem>(folder.Path(name));
  EXPECT_TRUE(item->ScanSource()) << name;
  item->SetPauseFrames(pause_frames);
  return item;
}

}  // namespace vorx::test
