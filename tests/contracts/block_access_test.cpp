// The extensions that a stack of block accesses shows, and who ends them.
#include <gtest/gtest.h>

#include "contracts/file_system/block_access_forwarder.h"
#include "tests/support/test_block_access.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

using Type = VorxFSBlockAccessExtensionsType;

class CountedExtension final : public VorxImplements<IVorxFileSystemBlockAccessExtension> {
 public:
  CountedExtension(Type type, int& ends) : type_(type), ends_(ends) {}
  ~CountedExtension() override { ++ends_; }

  Type GetType() const override { return type_; }

 private:
  Type type_;
  int& ends_;
};

TEST(BlockAccessLayers, ShowTheirOwnExtensionsFirstAndLeaveTheInnerOnesAlone) {
  int ends = 0;
  MemoryBlockAccess inner(std::string(4 * 2048, 'x'));
  inner.AddExtension(MakeVorxPtr<CountedExtension>(Type::MediumInfo, ends));
  inner.AddExtension(MakeVorxPtr<CountedExtension>(Type::SessionControl, ends));
  IVorxFileSystemBlockAccessExtension* const inner_info = inner.GetExtension(0);
  IVorxFileSystemBlockAccessExtension* const inner_session = inner.GetExtension(1);
  {
    CBlockAccessForwarder layer(inner);
    auto own = MakeVorxPtr<CountedExtension>(Type::MediumInfo, ends);
    IVorxFileSystemBlockAccessExtension* const own_info = own.get();
    layer.AddExtension(std::move(own));

    EXPECT_EQ(layer.GetExtensionCount(), 3);
    const IVorxFileSystemBlockAccessExtension* expected[] = {own_info, inner_info, inner_session,
                                                             nullptr};
    for (int32_t index = 0; index < 4; ++index) {
      EXPECT_EQ(layer.GetExtension(index), expected[index]) << index;
    }
    EXPECT_EQ(layer.GetExtension(-1), nullptr);
    EXPECT_EQ(layer.FindExtension(Type::MediumInfo), own_info);
    EXPECT_EQ(layer.FindExtension(Type::SessionControl), inner_session);
    EXPECT_EQ(layer.FindExtension(Type::Layer0Info), nullptr);

    EXPECT_EQ(layer.RemoveExtension(inner_info), nullptr);  // not the layer's own
    EXPECT_EQ(layer.GetExtensionCount(), 3);
    const VorxPtr<IVorxFileSystemBlockAccessExtension> removed = layer.RemoveExtension(own_info);
    EXPECT_EQ(removed.get(), own_info);
    EXPECT_EQ(layer.FindExtension(Type::MediumInfo), inner_info);

    std::array<char, 2048> block{};
    uint64_t done = 0;
    EXPECT_EQ(layer.Read(block.data(), 3, 1, &done), FSResult::Ok);
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(ends, 0);
  }
  EXPECT_EQ(ends, 1);  // the removed one, by its new owner
  EXPECT_EQ(inner.GetExtensionCount(), 2);
  EXPECT_EQ(inner.FindExtension(Type::SessionControl), inner_session);
}

TEST(BlockAccessLayers, AnOwningLayerEndsTheStackBelowIt) {
  int ends = 0;
  auto inner = MakeVorxPtr<MemoryBlockAccess>(std::string(2048, 'x'));
  inner->AddExtension(MakeVorxPtr<CountedExtension>(Type::MediumInfo, ends));
  auto layer = MakeVorxPtr<CBlockAccessForwarder>(VorxPtr<IVorxFileSystemBlockAccess>(
      static_cast<IVorxFileSystemBlockAccess*>(inner.release())));
  layer->AddExtension(MakeVorxPtr<CountedExtension>(Type::MediumInfo, ends));
  layer.reset();
  EXPECT_EQ(ends, 2);
}

}  // namespace
}  // namespace vorx::test
