#include "foundation/product/product_tables.h"

namespace vorx {

const char kProductTable[] = R"(
<VORX>
  <GENERATION id="7">
    <PRODUCT-LINE id="708" name="Vorx 7">
      <FOLDERS ALLUSERS="Vorx\Vorx 7" CURRENTUSER="Vorx\Vorx 7"/>
      <REGISTRY-SHARED-FOR-ALL HKLM="Software\Vorx\Shared" HKCU="Software\Vorx\Shared"/>
      <REGISTRY-INSTALLATION HKLM="Software\Vorx\Installation" HKCU="Software\Vorx\Installation"/>
      <REGISTRY-APPLICATIONS HKLM="Software\Vorx" HKCU="Software\Vorx"/>
      <APPLICATION id="1" name="Vorx.DiscWriter" subkey="Vorx Disc Writer" folder="Disc Writer"/>
    </PRODUCT-LINE>
  </GENERATION>
  <GENERATION id="15" name="Vorx 15">
    <PRODUCT-LINE id="1500" name="Vorx 15">
      <FOLDERS ALLUSERS="Vorx\Vorx 15" CURRENTUSER="Vorx\Vorx 15"
               SHARED-FOR-ALL="Vorx\Shared" SHARED-FOR-GENERATION="Vorx\Shared 15"/>
      <REGISTRY-SHARED-FOR-ALL HKLM="Software\Vorx\Shared" HKCU="Software\Vorx\Shared"/>
      <REGISTRY-SHARED-FOR-LINES HKLM="Software\Vorx\Shared 15" HKCU="Software\Vorx\Shared 15"/>
      <REGISTRY-SHARED-FOR-APPLICATIONS HKLM="Software\Vorx\Vorx 15\Shared"
                                        HKCU="Software\Vorx\Vorx 15\Shared"/>
      <REGISTRY-INSTALLATION HKLM="Software\Vorx\Vorx 15\Installation"
                             HKCU="Software\Vorx\Vorx 15\Installation"/>
      <REGISTRY-APPLICATIONS HKLM="Software\Vorx\Vorx 15" HKCU="Software\Vorx\Vorx 15"/>
      <APPLICATION id="1" name="Vorx.DiscWriter" subkey="Vorx Disc Writer" folder="Disc Writer"/>
      <APPLICATION id="2" name="Vorx.Engine" folder="Engine"/>
    </PRODUCT-LINE>
  </GENERATION>
</VORX>
)";

const char kModuleTable[] = R"(
<VORX>
  <MODULE id="1" win="kelsupport.dll" linux="libkelsupport.so"/>
  <MODULE id="2" win="kelmmc.dll" linux="kelmmc.so"/>
  <MODULE id="3" win="kelimage.dll" linux="kelimage.so"/>
  <MODULE id="4" win="kelisogen.dll" linux="kelisogen.so"/>
  <MODULE id="5" win="keludfgen.dll" linux="keludfgen.so"/>
</VORX>
)";

}  // namespace vorx
