// Judges the DVD-Video folder of an image by where isoinfo finds its files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vorx::test {

// Compares the extents that `isoinfo -l` lists in /VIDEO_TS with every start and end address field
// of the IFO files and their BUPs, read from the image at those extents, and expects each BUP to
// equal its IFO. Players and readers that find files by name would not notice stale addresses.
// `image` is a path for the host's tools.
void ExpectDvdVideoAddressesMatchExtents(const std::string& image);
// The first sector and the size in bytes of each file of /VIDEO_TS, by name.
struct VideoTsExtent {
  uint64_t sector = 0;
  uint64_t bytes = 0;
};
std::map<std::string, VideoTsExtent> ListVideoTsExtents(const std::string& image);
// What the comparison finds wrong, one line each.
std::vector<std::string> FindDvdVideoAddressFaults(const std::string& image);

}  // namespace vorx::test
