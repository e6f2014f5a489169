// Judges the DVD-Video folder of an image by where isoinfo finds its files.
#pragma once

#include <string>
#include <vector>

namespace vorx::test {

// Compares the extents that `isoinfo -l` lists in /VIDEO_TS with every start and end address field
// of the IFO files and their BUPs, read from the image at those extents, and expects each BUP to
// equal its IFO. Players and readers that find files by name would not notice stale addresses.
// `image` is a path for the host's tools.
void ExpectDvdVideoAddressesMatchExtents(const std::string& image);
// What the comparison finds wrong, one line each.
std::vector<std::string> FindDvdVideoAddressFaults(const std::string& image);

}  // namespace vorx::test
