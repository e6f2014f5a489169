#pragma once

#include <cstdint>

#include "contracts/burn/transfer.h"
#include "core/devices/speeds.h"

namespace vorx {

class CRecArray;

// Which recorders a burn writes with.
enum class RecorderSource : int32_t { ActiveRecorder = 0, ImageRecorder = 1, List = 2 };

// The switches of one burn.
struct BurnSettings {
  // With the defaults of the settings object.
  BurnSettings();

  WriteMode write_mode = WriteMode::TrackAtOnce;
  WriteMode fallback_write_mode = WriteMode::TrackAtOnce;  // where write_mode is not disc-at-once
  int32_t write_speed = kUnlimitedSpeed;                   // KB/s
  int32_t copy_count = 1;

  bool speed_test = false;
  bool simulate = false;
  bool write = true;
  bool verify;
  bool smart_scan;
  bool underrun_protection;
  bool close_disc;
  bool keep_close_choice = false;  // the compilation may not overrule close_disc
  bool ask_about_rewritable = true;
  bool keep_in_drive = false;

  bool cache_sources;
  bool cache_small_files;
  uint64_t small_file_limit;  // bytes

  RecorderSource recorder_source = RecorderSource::ActiveRecorder;
  CRecArray* recorders = nullptr;  // for RecorderSource::List; not owned
  int32_t burn_context_value = 0;
};

}  // namespace vorx
