/*
 * Checks how a language name or a locale leads to DOS keyboard settings, and how a DOS boot floppy
 * image is served with edits while its template file stays as it is. The image tests make a floppy
 * in a temporary folder, open it as a CDOSBootimagePFile, apply edits and read the result through
 * Serve. Serve also stores the bytes it read, so ServedFile can take single files out of that
 * copy; it must therefore come after Serve.
 */
#include "compilation/boot/dos_boot_image.h"

#include <gtest/gtest.h>

#include "compilation/boot/dos_languages.h"
#include "platform/unicode.h"
#include "tests/support/dos_floppy.h"

#include "vorx/iso.h"

namespace vorx::test {
namespace {

TEST(DosLanguages, AWholeNameGoesBeforeAPartOfOne) {
  const struct {
    const char16_t* key;
    bool localized;
    std::string_view keyboard;
  } cases[] = {{u"French", true, "FR"},  {u"Spanish", true, "SP"}, {u"Canada", true, "CF"},
               {u"french", true, "US"},  {u"", true, "US"},        {u"German", false, "GR"},
               {u"deu", false, "GR"},    {u"Germ", false, "US"},   {u"uk", false, "UK"},
               {u"French", false, "FR"}, {u"bokmal", false, "NO"}};
  // The keys are case-sensitive for localized names, and a miss is no error but ends at US:
  // "French" gives FR, "french" gives US. A shortened name such as "Germ" does not match either.
  for (const auto& [key, localized, keyboard] : cases) {
    EXPECT_EQ(LookupDosLanguageSettings(key, localized).keyboard, keyboard) << ToUtf8(key);
  }
  // The language part of a locale is not read as a country: "uk_UA.UTF-8" is Ukrainian and falls
  // back to US, although the plain key "uk" gives UK above.
  for (const auto& [locale, keyboard] : {std::pair{"German_Germany.1252", "GR"},
                                         {"es_ES.UTF-8", "SP"},
                                         {"uk_UA.UTF-8", "US"},
                                         {"C", "US"}}) {
    EXPECT_EQ(GetDosLanguageOfLocale(locale).keyboard, keyboard) << locale;
  }
}

class DosBootImageTest : public testing::Test {
 protected:
  // Reads in pieces that are no whole sectors.
  std::string Serve(PFile& image) {
    // The loop also ends when a read fails, so the length check below is what catches an image
    // that stops early. With 1300-byte pieces, the second read starts 276 bytes into the third
    // 512-byte sector.
    std::string bytes;
    char piece[1300];
    uint32_t read = 0;
    while (image.Read(piece, sizeof piece, &read) == kFileOk && read > 0) bytes.append(piece, read);
    EXPECT_EQ(std::ssize(bytes), image.GetLength());
    // Tests serve the same image again or seek in it after this, so Close must leave it readable
    // from the start.
    EXPECT_EQ(image.Close(), kFileOk);
    temp_.Write("served", bytes);
    return bytes;
  }

  std::string ServedFile(const std::string& file) { return ReadFromFloppy(temp_, "served", file); }

  const TempFolder temp_;
};

TEST_F(DosBootImageTest, EditsAreServedAndTheTemplateIsUnchanged) {
  const std::u16string path = MakeDosFloppy(temp_, "dosbootimage.ima");
  const std::string before = temp_.Read("dosbootimage.ima");
  {
    // The inner block destroys the image before the template is compared at the end, so a write on
    // destruction would be noticed too.
    CDOSBootimagePFile image(path);
    EXPECT_TRUE(image.ApplyEmulation(VORX_BOOT_FLOPPY_1440));
    EXPECT_FALSE(image.ApplyEmulation(VORX_BOOT_FLOPPY_2880));
    image.PatchConfigSysLanguage(u"English (United States)", false);
    // The template already has the US settings, so this edit must change no byte. EXPECT_TRUE on
    // the comparison keeps a failure from printing two whole floppy images.
    EXPECT_TRUE(Serve(image) == before);

    image.PatchConfigSysLanguage(u"Danish", false);
    EXPECT_TRUE(image.EnableStartProgram());
    EXPECT_TRUE(image.ApplyEmulation(VORX_BOOT_HARD_DISK));
    EXPECT_FALSE(image.ApplyEmulation(VORX_BOOT_HARD_DISK)) << "it is no floppy any more";
    const std::string served = Serve(image);

    char medium = 0;
    // The offset is added to the length, which gives position 21, the medium byte of a FAT boot
    // sector. Going back 22 from there would end at -1, so that seek must fail and leave the
    // position for the read.
    EXPECT_EQ(image.Seek(SeekOrigin::End, 21 - std::ssize(served)), kFileOk);
    EXPECT_EQ(image.Seek(SeekOrigin::Current, -22), kFileFailed);
    EXPECT_TRUE(image.ReadExactly(&medium, 1));
    EXPECT_EQ(medium, '\xF8');
  }
  EXPECT_EQ(ServedFile("DCONFIG.SYS"),
            "@ECHO OFF\r\nCOUNTRY=045,,C:\\COUNTRY.SYS\r\nSET CODE_PAGE=865\r\nSET KEYB_LO=DK\r\n"
            "REM  o_alldrv\r\n");
  EXPECT_EQ(ServedFile("AUTODOS7.BAT"), "PATH C:\\;C:\\DOS\r\nSTARTQX.COM    \r\n");
  EXPECT_TRUE(temp_.Read("dosbootimage.ima") == before);
}

TEST_F(DosBootImageTest, AMissingSettingEndsTheEdit) {
  CDOSBootimagePFile image(
      MakeDosFloppy(temp_, "DosBootimage.IMA", "\r\nCOUNTRY=001\r\nSET KEYB_LO=US\r\n"));
  // The settings are edited in order. COUNTRY becomes 049, then the missing CODE_PAGE line stops
  // the edit, so KEYB_LO stays US; the change already made is kept.
  image.PatchConfigSysLanguage(u"German", false);
  EXPECT_FALSE(image.EnableStartProgram());
  Serve(image);
  EXPECT_EQ(ServedFile("DCONFIG.SYS"), "\r\nCOUNTRY=049\r\nSET KEYB_LO=US\r\n");
  EXPECT_EQ(ServedFile("AUTODOS7.BAT"), kDosBatch);
}

TEST_F(DosBootImageTest, OtherImagesAreServedAsTheyAre) {
  const struct {
    std::string name, change;
    bool editable;
  } cases[] = {{"DosBootimage.IMA", "truncate -s 1475583 $i", true},
               {"DosBootimage.IMA", "truncate -s 1475584 $i", false},
               {"MyDosBootimage.IMA", "true", false},
               {"DosBootimage.IMA", "mdel -i $i ::AUTODOS7.BAT", false},
               {"DosBootimage.IMA", "head -c 1440K /dev/zero >$i", false}};
  // The size limit lies 1024 bytes above the 1474560 of a 1.44 MB floppy: 1475583 can still be
  // edited, 1475584 cannot. The other cases fail on the name, a missing batch file or blank
  // contents.
  for (const auto& [name, change, editable] : cases) {
    const std::u16string path = MakeDosFloppy(temp_, name);
    MustRun("i=" + Quote(temp_.Host(name)) + "; " + change);
    CDOSBootimagePFile image(path);
    // An image that cannot be edited is still a good file: it opens without error and is served
    // byte for byte.
    EXPECT_EQ(image.GetError(), kFileOk);
    EXPECT_EQ(image.EnableStartProgram(), editable) << change;
    EXPECT_EQ(Serve(image) == temp_.Read(name), !editable) << change;
  }
  EXPECT_NE(CDOSBootimagePFile(u"").GetError(), kFileOk);
  EXPECT_NE(CDOSBootimagePFile(temp_.Path("none/DosBootimage.IMA")).GetError(), kFileOk);
}

}  // namespace
}  // namespace vorx::test
