// A stand-in for a DOS boot floppy: its start files, without DOS.
#pragma once

#include <string>

#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {

inline constexpr char kDosConfig[] =
    "@ECHO OFF\r\nCOUNTRY=001,,A:\\COUNTRY.SYS\r\nSET CODE_PAGE=437\r\nSET KEYB_LO=US\r\n"
    "GOTO o_alldrv\r\n";
inline constexpr char kDosBatch[] = "PATH A:\\;A:\\DOS\r\nREM STARTQX.COM\r\n";

// Makes the image `name` in the folder, and answers its path.
inline std::u16string MakeDosFloppy(const TempFolder& temp, const std::string& name,
                                    const std::string& config = kDosConfig) {
  temp.Write("DCONFIG.SYS", config);
  temp.Write("AUTODOS7.BAT", kDosBatch);
  MustRun("cd " + Quote(temp.Host()) + " && rm -f " + name + " && mformat -C -f 1440 -i " + name +
          " && mcopy -i " + name + " DCONFIG.SYS AUTODOS7.BAT ::");
  return temp.Path(name);
}

// A file of the image `name`, which must be free of faults.
inline std::string ReadFromFloppy(const TempFolder& temp, const std::string& name,
                                  const std::string& file) {
  const std::string image = Quote(temp.Host(name));
  return MustRun("fsck.fat -n " + image + " >/dev/null && mtype -i " + image + " ::" + file);
}

}  // namespace vorx::test
