// How the waits for discs reach everything of a burn.
#pragma once

#include <atomic>

#include "contracts/burn/generator.h"
#include "contracts/burn/transfer.h"
#include "core/recorders/burn_settings.h"
#include "core/recorders/recorder_array.h"

namespace vorx {

// The recorders of a burn, as the transfer engine sees them.
struct CRecorderSelection : CTransferSettings {
  // Whether the image recorder is the only one.
  bool IsImageOnly() const { return recorders.size() == 1 && recorders[0]->IsImageRecorder(); }
};

// A wait outside a burn has only recorders, a compilation and settings; the rest is then null.
class IBurnContext {
 public:
  virtual ~IBurnContext() = default;

  virtual CRecArray& GetRecorders() = 0;
  virtual CCompilation& GetCompilation() = 0;
  virtual BurnSettings& GetSettings() = 0;
  CRecorderStatus& GetRecorder(size_t index) { return GetRecorders()[index]; }
  size_t GetRecorderCount() { return GetRecorders().size(); }

  virtual CProgress* GetProgress() { return nullptr; }
  virtual CAbstractTransfer* GetTransfer() { return nullptr; }
  virtual CRecorderSelection* GetSelection() { return nullptr; }
  virtual CAbstractGenerator* GetGenerator() { return nullptr; }

  // The mark carries whether the user accepted overburning; then they are not asked again.
  virtual bool GetMark() { return false; }
  virtual void SetMark(bool /*accepted*/) {}
  // Carries whether the wait for a disc let the burn write past a disc's capacity (overburning).
  virtual void SetAuxValue(bool /*raised*/) {}
  virtual void SetCloseDisc(bool /*close*/) {}
  // Carries BurnSettings::burn_context_value for the rest of the burn; the call resets it to 0.
  virtual void SetBurnContextValue(int32_t /*value*/) {}
};

// The context of a running burn. It owns none of what it is given.
class CBurnContext : public IBurnContext {
 public:
  CBurnContext(CRecArray& recorders, CAbstractTransfer& transfer, CAbstractGenerator& generator,
               CCompilation& compilation, CProgress& progress, BurnSettings& settings,
               CRecorderSelection& selection)
      : recorders_(recorders),
        transfer_(transfer),
        generator_(generator),
        compilation_(compilation),
        progress_(progress),
        settings_(settings),
        selection_(selection) {}

  CRecArray& GetRecorders() override { return recorders_; }
  CCompilation& GetCompilation() override { return compilation_; }
  BurnSettings& GetSettings() override { return settings_; }
  CProgress* GetProgress() override { return &progress_; }
  CAbstractTransfer* GetTransfer() override { return &transfer_; }
  CRecorderSelection* GetSelection() override { return &selection_; }
  CAbstractGenerator* GetGenerator() override { return &generator_; }

  bool GetMark() override { return overburn_accepted_; }
  void SetMark(bool accepted) override { overburn_accepted_ = accepted; }
  bool GetAuxValue() const { return capacity_raised_; }
  void SetAuxValue(bool raised) override { capacity_raised_ = raised; }
  void SetCloseDisc(bool close) override { settings_.close_disc = selection_.close_disc = close; }
  void SetBurnContextValue(int32_t value) override { settings_.burn_context_value = value; }

 private:
  CRecArray& recorders_;
  CAbstractTransfer& transfer_;
  CAbstractGenerator& generator_;
  CCompilation& compilation_;
  CProgress& progress_;
  BurnSettings& settings_;
  CRecorderSelection& selection_;
  std::atomic<bool> overburn_accepted_ = false;
  std::atomic<bool> capacity_raised_ = false;
};

}  // namespace vorx
