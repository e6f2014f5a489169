#include <new>

#include "modules/mastering/image_generator.h"
#include "modules/mastering/iso9660/virtual_session.h"
#include "modules/mastering/mastering_error.h"
#include "modules/udf/generator/session.h"

namespace vorx::udf {
namespace {

CUDFCompilation& AsUdf(CISO9660Compilation& compilation) {
  if (!compilation.IsKindOf(ItemKind::UdfCompilation)) {
    throw mastering::MasteringError("The compilation has no UDF settings.");
  }
  return static_cast<CUDFCompilation&>(compilation);
}

class UdfGenerator final : public mastering::ImageGenerator {
  mastering::ImagePlan LayOut(CISO9660Compilation& compilation, mastering::SourceTree& tree,
                              uint32_t first_block) override {
    return LayOutSession(AsUdf(compilation), tree, first_block,
                         iso9660::IsVirtualSession(compilation, settings()));
  }
};

}  // namespace
}  // namespace vorx::udf

extern "C" vorx::CAbstractGenerator* OpenGenerator() {
  return new (std::nothrow) vorx::udf::UdfGenerator;
}
