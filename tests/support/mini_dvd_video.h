// A small DVD-Video file set whose tables say only what the address checks read: management
// tables, a title search table and cell address tables. Players would find no video in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace vorx::test {

struct MiniTitleSet {
  uint32_t menu_sectors = 0;  // 0: no VTS_nn_0.VOB
  std::vector<uint32_t> title_vob_sectors = {3};
};

struct MiniDvdVideo {
  static constexpr uint32_t kIfoSectors = 3;

  uint32_t menu_sectors = 2;  // 0: no VIDEO_TS.VOB
  std::vector<MiniTitleSet> title_sets = {{.menu_sectors = 2, .title_vob_sectors = {3, 2}}};

  // Writes FOLDER/VIDEO_TS/ with every address as the files lie one after another.
  void Write(const TempFolder& folder, const std::string& name = "dvd") const;
};

// Sets a 32-bit field of FOLDER/VIDEO_TS/BASE.IFO and of its BUP alike ("VIDEO_TS", "VTS_01_0").
void SetIfoField(const TempFolder& folder, const std::string& name, const std::string& base,
                 uint32_t offset, uint32_t value);
// The same in the one file FOLDER/VIDEO_TS/FILE.
void SetFileField(const TempFolder& folder, const std::string& file, uint32_t offset,
                  uint32_t value);

}  // namespace vorx::test
