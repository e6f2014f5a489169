// A DVD-Video that dvdauthor makes from ffmpeg's clips, for the tests of DVD-Video burns.
#pragma once

#include <string>

#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {

// A menu and two title sets, the second of two clips: made once, and copied by each test.
inline const TempFolder& AuthoredDvd() {
  static const TempFolder* const folder = [] {
    auto* made = new TempFolder;
    const std::string at = Quote(made->Host(""));
    const std::string clip =
        "ffmpeg -loglevel error -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i "
        "sine=frequency=440:sample_rate=48000 -t ";
    MustRun("cd " + at + " && " + clip + "2 -target pal-dvd -y a.mpg && " + clip +
            "1 -target pal-dvd -y b.mpg");
    made->Write("dvd.xml", R"(<dvdauthor dest="dvd">
  <vmgm><menus><pgc><vob file="b.mpg"/><post>jump title 1;</post></pgc></menus></vmgm>
  <titleset><menus><pgc><vob file="b.mpg"/><post>jump title 1;</post></pgc></menus>
    <titles><pgc><vob file="a.mpg"/></pgc></titles></titleset>
  <titleset><titles><pgc><vob file="b.mpg"/><vob file="a.mpg"/></pgc></titles></titleset>
</dvdauthor>)");
    MustRun("cd " + at + " && VIDEO_FORMAT=PAL dvdauthor -x dvd.xml");
    return made;
  }();
  return *folder;
}

}  // namespace vorx::test
