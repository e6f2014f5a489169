#pragma once

#include <cstdint>
#include <string_view>

namespace vorx {

enum class ItemKind : int32_t {
  MixedModeCompilation = 2,
  AudioCompilation = 3,
  IsoItem = 5,
  Iso9660Compilation = 8,
  ImageCompilation = 9,
  ImageItem = 10,
  CopyCompilation = 11,
  CopyItem = 12,
  UdfCompilation = 13,
  CueSheetCompilation = 14,
  CueSheetItem = 15,
  CdCopyCompilation = 16,
  VideoCdCompilation = 30,
  AudioCompilationImpl = 37,
  GeneratorCompilation = 2000,
  MediaItem = 3000,
  AudioItem = 3001,
  VideoCdItem = 3003,
  AviFileItem = 3004,
  VideoItem = 3005,
  PlugAudioItem = 3006,
  ContentEntry = 5002,
  PatchedIsoItem = 5003,
  MixedModeCompilationImpl = 5004,
};

// The root of compilations, tracks and files.
class CItem {
 public:
  virtual ~CItem() = default;

  // True for the class's own kind and for those of its bases.
  virtual bool IsKindOf(ItemKind) const { return false; }
  bool IsTypeOf(ItemKind kind) const { return IsKindOf(kind); }

  // Valid until the item changes. Compilations answer the name of their type.
  virtual std::u16string_view GetName() const = 0;
};

}  // namespace vorx
