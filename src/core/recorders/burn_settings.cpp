#include "core/recorders/burn_settings.h"

#include "core/api/vorx_api.h"

namespace vorx {

BurnSettings::BurnSettings() {
  CVorxAPI& api = GetVorxAPI();
  verify = api.GetInt(u"Recorder", u"UseVerifyAfterBurn", 0) != 0;
  smart_scan = verify && api.GetInt(u"Recorder", u"UseVaultlineSmartScan", 0) != 0;
  underrun_protection = api.GetInt(u"Recorder", u"BurnProofDefault", 1) != 0;
  close_disc = api.GetInt(u"Burnsettings", u"CloseDisc", 0) != 0;

  const CacheSettings& cache = api.settings().cache;
  cache_sources = cache.use;
  cache_small_files = cache.all;
  small_file_limit = cache.max_file_size;
}

}  // namespace vorx
