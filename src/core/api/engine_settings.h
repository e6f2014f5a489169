// The values that steer the engine. VorxInitEx and VorxSetOption change some of them.
#pragma once

#include <cstdint>
#include <string>

#include "support/settings.h"
#include "vorx/library.h"

namespace vorx {

struct CacheSettings {
  bool use = true;   // for sources on discs and network drives
  bool all = false;  // for small files, wherever they lie
  bool network_drives = true;
  uint64_t max_cache_size = 16 << 20;  // bytes
  uint64_t max_file_size = 64 << 10;   // bytes; what counts as a small file
  int32_t unbuffered_file_flags = 0;
  bool automatic_unbuffered_files = true;
  bool use_look_ahead = true;
  int32_t look_ahead_size = 256 << 10;  // bytes
  int32_t look_ahead_count = 5;
  int32_t audio_extraction_strategy = 3;
};

// What the latest disc copy used.
struct CopySettings {
  bool delete_image = true;
  bool on_the_fly = true;
  int32_t read_speed = 0;
};

struct CopyReadSettings {
  int32_t retries = 2;
  bool abort_on_read_error = true;
  int32_t mode1_option = 0;
  int32_t mode2_option = 0;
  bool read_audio_subchannel = true;
  bool ignore_audio_errors = true;
  int32_t jitter_correction = 0;
  bool read_isrc_and_catalog_number = false;
  bool ignore_wrong_toc_type = false;
};

// Sizes are in blocks.
struct OverburnSettings {
  uint32_t switches = VORX_OVERBURN_CD;  // VORX_OVERBURN_ bits
  bool relative = false;                 // the limit for CDs is their capacity plus the margin
  uint32_t margin = 6750;
  uint32_t absolute_size = 369000;
  bool dvd_limited = false;  // DVDs may be overburnt up to dvd_size
  uint32_t dvd_size = 2304000;
};

struct EngineSettings {
  static constexpr int32_t kDefaultWriteBufferSize = VORX_MAX_WRITE_BUFFER_SIZE;

  // Reads every stored value, with the present one as its default.
  void Load(CVorxPortab& store);

  CacheSettings cache;
  CopySettings copy;
  CopyReadSettings copy_read;
  OverburnSettings overburn;

  int32_t write_buffer_size = 0;  // bytes; 0 until the start
  int32_t manufacturer_code = 0;  // 0 and 1 let the log name a CD's maker
  bool allow_simulation = false;
  bool check_supported_media = true;
  bool oversize_by_default = false;
  bool verify_after_burn = false;
  bool rename_avchd_files = true;
  bool hide_unsupported_plugins = false;
  std::u16string last_audio_extension = u"mp4";
  std::u16string audio_plugin_folder;  // where the audio plug-in manager was loaded from

  bool relax_volume_names = false;  // VORX_OPTION_RELAX_VOLUME_NAMES
  int32_t generator_value = 0;      // VORX_OPTION_GENERATOR_VALUE
  bool alternative_audio_reading = false;
  const void* cross_fades = nullptr;  // the caller's
  bool unicode_interface_used = false;
  bool manifest_used = false;

  std::u16string data_folder;  // ends in a separator, or is empty
  std::u16string user_data_folder;
};

}  // namespace vorx
