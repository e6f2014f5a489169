/*
 * Fills EngineSettings from a store of named sections and keys. Load() works section by section,
 * and nearly every read offers the field's present value as the default, so a missing key leaves
 * the field as it was. The jitter correction and the write buffer size are the exceptions: they
 * fall back to fixed defaults. Nothing is written back to the store.
 */
#include "core/api/engine_settings.h"

namespace vorx {
namespace {

// Replaces the 0 that CopyReadSettings starts with when the store has no value.
constexpr int32_t kDefaultJitterCorrection = 2;

// Keeps a reference to the store and a view of the name, so both must outlive it; the names passed
// here are literals.
class Section {
 public:
  Section(CVorxPortab& store, std::u16string_view name) : store_(store), name_(name) {}

  void Read(std::u16string_view key, int32_t& value) { value = store_.GetInt(name_, key, value); }
  // A present true goes in as the default 1, and any nonzero stored number reads as true.
  void Read(std::u16string_view key, bool& value) { value = store_.GetInt(name_, key, value) != 0; }
  void Read(std::u16string_view key, std::u16string& value) {
    value = store_.GetString(name_, key, value);
  }
  // The store counts in KB, the field in bytes: a present 65536 offers 64 as the default, which
  // comes back as 65536. The product is taken in 64 bits, since 4194304 KB would already overflow
  // 32.
  void ReadKilobytes(std::u16string_view key, uint64_t& bytes) {
    const uint32_t kilobytes = store_.GetInt(name_, key, static_cast<int32_t>(bytes / 1024));
    bytes = uint64_t{kilobytes} * 1024;
  }

 private:
  CVorxPortab& store_;
  const std::u16string_view name_;
};

void LoadCache(Section section, CacheSettings& cache) {
  section.Read(u"All", cache.all);
  section.Read(u"Use", cache.use);
  section.Read(u"NetDrives", cache.network_drives);
  section.Read(u"UnBufPFileFlags", cache.unbuffered_file_flags);
  section.Read(u"LookAheadBufSize", cache.look_ahead_size);
  section.Read(u"NumLookAheadBufs", cache.look_ahead_count);
  section.Read(u"UseLookAheadBuf", cache.use_look_ahead);
  section.Read(u"AutoUnBufPFile", cache.automatic_unbuffered_files);
  section.Read(u"CdaDDStrategy", cache.audio_extraction_strategy);
  section.ReadKilobytes(u"MaxFileSize", cache.max_file_size);
  section.ReadKilobytes(u"MaxCacheSize", cache.max_cache_size);
}

void LoadCopy(Section section, CopySettings& copy, CopyReadSettings& read) {
  section.Read(u"ReadSpeed", copy.read_speed);
  section.Read(u"DeleteImage", copy.delete_image);
  section.Read(u"OnTheFly", copy.on_the_fly);
  section.Read(u"NrRetries", read.retries);
  section.Read(u"AbortReadDataErr", read.abort_on_read_error);
  section.Read(u"ReadMode1Option", read.mode1_option);
  section.Read(u"ReadMode2Option", read.mode2_option);
  section.Read(u"ReadDASub", read.read_audio_subchannel);
  section.Read(u"IgnoreReadDAErr", read.ignore_audio_errors);
  // Set before the read because the read takes the present value as its default; a second Load()
  // therefore forgets an earlier value.
  read.jitter_correction = kDefaultJitterCorrection;
  section.Read(u"JitterCorrection", read.jitter_correction);
  section.Read(u"ReadIsrcAndMediaCatalogNo", read.read_isrc_and_catalog_number);
  section.Read(u"CopyIgnoreWrongTOCType", read.ignore_wrong_toc_type);
}

}  // namespace

void EngineSettings::Load(CVorxPortab& store) {
  Section general(store, u"General");
  general.Read(u"DontShowUnsupPlugins", hide_unsupported_plugins);
  general.Read(u"LastTargetAudioFormatExt", last_audio_extension);
  general.Read(u"UseVerifyAfterBurn", verify_after_burn);
  general.Read(u"OverSizeDefaultValue", oversize_by_default);
  general.Read(u"AVCHDFileRenaming", rename_avchd_files);

  LoadCache({store, u"Cache"}, cache);
  LoadCopy({store, u"CDCopy"}, copy, copy_read);

  Section recorder(store, u"Recorder");
  recorder.Read(u"CDManCode", manufacturer_code);
  recorder.Read(u"AllowSimulation", allow_simulation);
  recorder.Read(u"CheckSupportedMedia", check_supported_media);
  // The default is 0 rather than the present size, so a missing key and a stored 0 both end in
  // kDefaultWriteBufferSize.
  write_buffer_size = store.GetInt(u"Recorder", u"WriteBufferSize", 0);
  if (write_buffer_size == 0) write_buffer_size = kDefaultWriteBufferSize;
}

}  // namespace vorx
