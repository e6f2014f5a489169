/*
 * Checks that the sector addresses stored in a DVD-Video's IFO files match where the image's file
 * system places the files. ListVideoTs takes the extents from isoinfo's listing; Judge reads the
 * IFOs at those extents and compares field by field, first the disc's own IFO, then those of the
 * title sets it counts. Mismatches gather in one list, so a wrong field does not stop the rest,
 * but a missing main IFO or one too short for its title table does. Addresses are relative to the
 * first sector of the IFO that holds them.
 */
#include "tests/support/dvd_video_judge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/support/shell.h"

namespace vorx::test {
namespace {

constexpr uint64_t kSector = 2048;

struct Extent {
  uint64_t sector = 0;
  uint64_t bytes = 0;
  // The first sector behind the file, a begun sector counting whole: 2049 bytes at sector 100 end
  // at 102. An empty file ends where it starts.
  uint64_t end() const { return sector + (bytes + kSector - 1) / kSector; }
};

// The files of /VIDEO_TS by name, without a version number.
std::map<std::string, Extent> ListVideoTs(const std::string& image) {
  const std::string listing = MustRun("isoinfo -l -i " + Quote(image));
  // Captures size, first sector and name, in that order. The leading dash leaves out directories.
  const std::regex file(R"(^-\S*\s+\d+\s+\d+\s+\d+\s+(\d+)\s.*\[\s*(\d+)\s+\d+\]\s+([^;\s]+))");
  std::map<std::string, Extent> files;
  std::istringstream lines(listing);
  bool in_video_ts = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Directory listing of "))
      in_video_ts = line.find("/VIDEO_TS/") != line.npos;
    std::smatch match;
    if (in_video_ts && std::regex_search(line, match, file)) {
      files[match[3]] = {std::stoull(match[2]), std::stoull(match[1])};
    }
  }
  return files;
}

std::string ReadAt(const std::string& image, const Extent& extent) {
  std::ifstream stream(image, std::ios::binary);
  stream.seekg(static_cast<std::streamoff>(extent.sector * kSector));
  std::string bytes(extent.bytes, '\0');
  stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return stream ? bytes : std::string();
}

// Past the end it answers all ones, which Field then reports as a wrong value.
uint32_t Be32(const std::string& bytes, size_t at) {
  if (at + 4 > bytes.size()) return 0xFFFFFFFF;
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

std::string TitleSetFile(uint32_t n, uint32_t vob, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof(name), "VTS_%02u_%u.%s", n, vob, extension);
  return name;
}

class Judge {
 public:
  explicit Judge(const std::string& image) : image_(image), files_(ListVideoTs(image)) {}

  std::vector<std::string> Run() {
    if (!files_.contains("VIDEO_TS.IFO")) return {"no /VIDEO_TS/VIDEO_TS.IFO in " + image_};
    const std::string vmg = IfoWithBup("VIDEO_TS");
    const uint64_t base = files_["VIDEO_TS.IFO"].sector;
    Field(vmg, 0x1C, "VMGI_EA", Sectors("VIDEO_TS.IFO") - 1);
    Field(vmg, 0xC0, "VMGM_VOBS_SA", Start("VIDEO_TS.VOB", base));
    Field(vmg, 0x0C, "VMG_EA", files_["VIDEO_TS.BUP"].end() - 1 - base);
    // A shorter IFO could not be indexed at 0x3F below.
    if (vmg.size() < 0x100) return faults_;
    const uint32_t title_set_count = static_cast<uint8_t>(vmg[0x3F]);
    const uint64_t titles = uint64_t{Be32(vmg, 0xC4)} * kSector;
    // The count is the upper two of the four bytes. A table outside the IFO reads as 65535 titles,
    // and the check of the first entry then ends the run.
    const uint32_t title_count = Be32(vmg, titles) >> 16;
    for (uint32_t t = 0; t < title_count; ++t) {
      // Entries of 12 bytes follow a head of 8, so the third title is at `titles` + 32.
      const uint64_t entry = titles + 8 + t * 12;
      if (entry + 12 > vmg.size()) return faults_;
      const auto n = static_cast<uint8_t>(vmg[entry + 6]);
      Field(vmg, entry + 8, "VTS_SA of title " + std::to_string(t + 1),
            Start(TitleSetFile(n, 0, "IFO"), base));
    }
    for (uint32_t n = 1; n <= title_set_count; ++n) JudgeTitleSet(n);
    return faults_;
  }

 private:
  void JudgeTitleSet(uint32_t n) {
    const std::string ifo_name = TitleSetFile(n, 0, "IFO");
    if (!files_.contains(ifo_name)) return faults_.push_back("no " + ifo_name);
    // "VTS_01_0." is cut to 8 characters to lose its dot, as IfoWithBup adds the extension with
    // one.
    const std::string vts = IfoWithBup(TitleSetFile(n, 0, "").substr(0, 8));
    const uint64_t start = files_[ifo_name].sector;
    Field(vts, 0x1C, "VTSI_EA", Sectors(ifo_name) - 1);
    Field(vts, 0xC0, "VTSM_VOBS_SA", Start(TitleSetFile(n, 0, "VOB"), start));
    Field(vts, 0xC4, "VTSTT_VOBS_SA", Start(TitleSetFile(n, 1, "VOB"), start));
    Field(vts, 0x0C, "VTS_EA", files_[TitleSetFile(n, 0, "BUP")].end() - 1 - start);
  }

  // The IFO's bytes, after expecting its BUP to hold the same.
  std::string IfoWithBup(const std::string& base) {
    const std::string ifo = ReadAt(image_, files_[base + ".IFO"]);
    if (ifo.empty()) faults_.push_back(base + ".IFO cannot be read");
    // Must come before the lookup in the next line, which adds an empty entry for a missing name
    // and would make it seem present.
    if (!files_.contains(base + ".BUP")) faults_.push_back("no " + base + ".BUP");
    if (ifo != ReadAt(image_, files_[base + ".BUP"])) faults_.push_back(base + ".BUP differs");
    return ifo;
  }

  uint64_t Sectors(const std::string& name) { return files_[name].end() - files_[name].sector; }
  // A file that is not there is expected to have the address 0.
  uint64_t Start(const std::string& name, uint64_t from) {
    return files_.contains(name) ? files_[name].sector - from : 0;
  }

  void Field(const std::string& ifo, uint64_t at, const std::string& name, uint64_t expected) {
    const uint32_t found = Be32(ifo, at);
    if (found != expected) {
      faults_.push_back(name + " is " + std::to_string(found) + ", not " +
                        std::to_string(expected));
    }
  }

  const std::string image_;
  std::map<std::string, Extent> files_;
  std::vector<std::string> faults_;
};

}  // namespace

std::vector<std::string> FindDvdVideoAddressFaults(const std::string& image) {
  return Judge(image).Run();
}

void ExpectDvdVideoAddressesMatchExtents(const std::string& image) {
  std::string faults;
  // Joined into one text so that a failure shows all the faults at once.
  for (const std::string& fault : FindDvdVideoAddressFaults(image)) faults += fault + "\n";
  EXPECT_EQ(faults, "") << image;
}

std::map<std::string, VideoTsExtent> ListVideoTsExtents(const std::string& image) {
  std::map<std::string, VideoTsExtent> extents;
  for (const auto& [name, extent] : ListVideoTs(image)) {
    extents[name] = {extent.sector, extent.bytes};
  }
  return extents;
}

}  // namespace vorx::test
