// The order in which a sealed plan streams its runs.
#include "modules/mastering/image_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/mastering/mastering_error.h"

namespace vorx::mastering {
namespace {

class EmptyContent final : public Content {
 public:
  std::shared_ptr<PFile> Open() const override { return nullptr; }
  std::u16string Describe() const override { return u"empty"; }
};

// A run of bytes is told by its one byte, an empty content by its block alone.
std::string Order(const ImagePlan& plan) {
  std::string order;
  for (const ImagePlan::Run& run : plan.runs()) {
    order += std::to_string(run.block) + (run.bytes() ? std::string(1, run.bytes()[0]) : "") + " ";
  }
  return order;
}

TEST(ImagePlan, SealOrdersRunsByBlockAndThoseOfOneBlockAsTheyWerePut) {
  ImagePlan plan(100);
  plan.SkipTo(120);
  const EmptyContent empty;
  plan.PutBytes(110, {'a'});
  plan.PutContent(103, 0, empty);
  plan.PutBytes(111, {'b'});
  plan.PutBytes(101, {'c'});
  plan.PutBytes(100, {'d'});
  plan.PutBytes(105, {'e'});
  plan.PutBytes(103, {'f'});
  plan.PutContent(103, 0, empty);
  plan.PutBytes(102, {'g'});
  plan.Seal();
  EXPECT_EQ(Order(plan), "100d 101c 102g 103 103f 103 105e 110a 111b ");

  plan.PutBytes(111, {'h'});
  EXPECT_THROW(plan.Seal(), MasteringError);
}

}  // namespace
}  // namespace vorx::mastering
