/*
 * Writes a small VIDEO_TS folder whose IFO tables agree with the sizes of its files, and changes
 * single fields in it afterwards. Write builds each IFO as a string of zeros, patches big-endian
 * numbers into it and keeps a running sector position that assumes the files lie without gaps:
 * IFO, menu VOB, title VOBs, BUP, set after set. The two setters rewrite finished files, so they
 * must come after Write.
 */
#include "tests/support/mini_dvd_video.h"

#include <cstdio>
#include <numeric>

namespace vorx::test {
namespace {

constexpr uint32_t kSector = 2048;
// Where the tables lie in every IFO file of the set.
constexpr uint32_t kFirstTableSector = 1;
// The main IFO has its title table in the first table sector and its menu cells in the second; a
// title set has menu cells in the first and title cells in the second.
constexpr uint32_t kSecondTableSector = 2;

void Put32(std::string& bytes, uint32_t at, uint32_t value) {
  // The highest byte goes first: 0x0102 is stored as 00 00 01 02.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}
void Put16(std::string& bytes, uint32_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value >> 8);
  bytes[at + 1] = static_cast<char>(value);
}

// One cell of `sectors` sectors from sector 0, at the table's sector.
void PutCellTable(std::string& ifo, uint32_t table_sector, uint32_t sectors) {
  const uint32_t at = table_sector * kSector;
  Put16(ifo, at, 1);
  // The table's last byte, counted from its start: 8 bytes of header and one entry of 12 give 19.
  Put32(ifo, at + 4, 8 + 12 - 1);
  Put16(ifo, at + 8, 1);
  ifo[at + 10] = 1;
  Put32(ifo, at + 12, 0);
  // The last sector is inclusive, so `sectors` must be at least 1; 0 would wrap round.
  Put32(ifo, at + 16, sectors - 1);
}

std::string Ifo(std::string_view identifier) {
  std::string ifo(MiniDvdVideo::kIfoSectors * kSector, '\0');
  ifo.replace(0, identifier.size(), identifier);
  // Also inclusive: an IFO of 3 sectors ends at sector 2.
  Put32(ifo, 0x1C, MiniDvdVideo::kIfoSectors - 1);
  return ifo;
}

std::string Name(const char* format, uint32_t title_set, uint32_t vob = 0) {
  char name[32];
  // A format with a single number ignores `vob`; "VTS_%02u_%u.VOB" with 1 and 2 gives
  // "VTS_01_2.VOB".
  std::snprintf(name, sizeof(name), format, title_set, vob);
  return name;
}

void WriteFile(const TempFolder& folder, const std::string& path, uint32_t offset, uint32_t value) {
  // The whole file is read and written back, so it must exist and reach at least 4 bytes past
  // `offset`.
  std::string bytes = folder.Read(path);
  Put32(bytes, offset, value);
  folder.Write(path, bytes);
}

}  // namespace

void MiniDvdVideo::Write(const TempFolder& folder, const std::string& name) const {
  const std::string at = name + "/VIDEO_TS/";
  const auto write_vob = [&](const std::string& file, uint32_t sectors, uint32_t seed) {
    folder.Write(at + file, RandomBytes(size_t{sectors} * kSector, seed));
  };
  std::string vmg = Ifo("DVDVIDEO-VMG");
  Put16(vmg, 0x3E, static_cast<uint16_t>(title_sets.size()));
  Put32(vmg, 0xC4, kFirstTableSector);
  // Without a menu both fields stay zero and no VOB is written.
  if (menu_sectors != 0) {
    Put32(vmg, 0xC0, kIfoSectors);
    Put32(vmg, 0xD8, kSecondTableSector);
    PutCellTable(vmg, kSecondTableSector, menu_sectors);
    write_vob("VIDEO_TS.VOB", menu_sectors, 100);
  }
  // The first title set follows the main IFO, its menu and its BUP: by default 3 + 2 + 3 = 8, so
  // the last sector stored below is 7.
  uint32_t position = 2 * kIfoSectors + menu_sectors;
  Put32(vmg, 0x0C, position - 1);

  const uint32_t titles_at = kFirstTableSector * kSector;
  Put16(vmg, titles_at, static_cast<uint16_t>(title_sets.size()));
  Put32(vmg, titles_at + 4, static_cast<uint32_t>(8 + 12 * title_sets.size() - 1));
  for (uint32_t n = 1; n <= title_sets.size(); ++n) {
    const MiniTitleSet& set = title_sets[n - 1];
    const uint32_t entry = titles_at + 8 + (n - 1) * 12;
    vmg[entry + 6] = static_cast<char>(n);
    vmg[entry + 7] = 1;
    // Counted from the start of VIDEO_TS.IFO, whereas the addresses within a title set count from
    // that set's own IFO.
    Put32(vmg, entry + 8, position);

    std::string vts = Ifo("DVDVIDEO-VTS");
    const uint32_t titles =
        std::accumulate(set.title_vob_sectors.begin(), set.title_vob_sectors.end(), 0u);
    if (set.menu_sectors != 0) {
      Put32(vts, 0xC0, kIfoSectors);
      Put32(vts, 0xD8, kFirstTableSector);
      PutCellTable(vts, kFirstTableSector, set.menu_sectors);
      write_vob(Name("VTS_%02u_0.VOB", n), set.menu_sectors, 100 + n);
    }
    // The titles follow the menu: with 2 menu sectors they start at sector 5 of the set.
    Put32(vts, 0xC4, kIfoSectors + set.menu_sectors);
    Put32(vts, 0xE0, kSecondTableSector);
    PutCellTable(vts, kSecondTableSector, titles);
    for (uint32_t k = 1; k <= set.title_vob_sectors.size(); ++k) {
      write_vob(Name("VTS_%02u_%u.VOB", n, k), set.title_vob_sectors[k - 1], 200 + 10 * n + k);
    }
    // The default set takes 6 + 2 + 5 = 13 sectors, so it ends at its sector 12 and a second set
    // would begin at 8 + 13 = 21.
    const uint32_t set_sectors = 2 * kIfoSectors + set.menu_sectors + titles;
    Put32(vts, 0x0C, set_sectors - 1);
    folder.Write(at + Name("VTS_%02u_0.IFO", n), vts);
    folder.Write(at + Name("VTS_%02u_0.BUP", n), vts);
    position += set_sectors;
  }
  // Written last, because the loop above fills in the title table.
  folder.Write(at + "VIDEO_TS.IFO", vmg);
  folder.Write(at + "VIDEO_TS.BUP", vmg);
}

void SetIfoField(const TempFolder& folder, const std::string& name, const std::string& base,
                 uint32_t offset, uint32_t value) {
  // Both copies change alike, so a comparison of the BUP with its IFO still finds them equal.
  for (const char* extension : {".IFO", ".BUP"}) {
    WriteFile(folder, name + "/VIDEO_TS/" + base + extension, offset, value);
  }
}

void SetFileField(const TempFolder& folder, const std::string& file, uint32_t offset,
                  uint32_t value) {
  // Nothing is put before `file`, so it must name the whole path below the folder.
  WriteFile(folder, file, offset, value);
}

}  // namespace vorx::test
