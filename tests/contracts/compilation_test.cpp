// The defaults of a compilation, and of a generator's view of its tracks, that the burn relies on.
#include <gtest/gtest.h>

#include <vector>

#include "contracts/compilation/media_item.h"
#include "contracts/module_names.h"

namespace vorx {
namespace {

using enum DISC_MEDIA_TYPE;

class PlainCompilation final : public CCompilation {
 public:
  std::u16string_view GetName() const override { return u"plain"; }
  std::optional<CWriteProposal> GetWriteProposal() override { return proposal; }

  std::optional<CWriteProposal> proposal;
};

TEST(Compilation, DefaultsAreThoseOfOneSessionOnACd) {
  PlainCompilation compilation;
  EXPECT_EQ(compilation.GetMediumTypeMask(), CD);
  EXPECT_FALSE(compilation.IsKindOf(ItemKind::GeneratorCompilation));
  EXPECT_EQ(compilation.GetIsoCompilation(), nullptr);
  EXPECT_EQ(compilation.GetGeneratorLibraryName(nullptr, nullptr), kOtherGeneratorModule);
  EXPECT_TRUE(compilation.BeginBurnSession(1, 0, 1));
  EXPECT_EQ(compilation.GetSessionDiscType(0), DISC_TOC_TYPE::Unknown);
  EXPECT_EQ(compilation.GetCloseMode(), CloseMode::Any);

  EXPECT_EQ(compilation.GetNumberOfSessions(), 1);
  compilation.proposal = CWriteProposal{.sessions = {{}, {{TRM_DATA_MODE1}}}};
  EXPECT_EQ(compilation.GetNumberOfSessions(), 2);
}

TEST(Compilation, MediaAreTakenWithinTheirFamilies) {
  PlainCompilation compilation;
  EXPECT_EQ(compilation.SetMediumType(DVD_P_R), DVD_ANY);
  EXPECT_EQ(compilation.SetMediumTypeMask(CDR | DVD_ROM), CDR);
  EXPECT_EQ(compilation.SetMediumTypeMask(DVD_ROM), NONE);  // nothing in it can be written
  EXPECT_EQ(compilation.GetMediumTypeMask(), NONE);
}

class Track final : public CTransferItem {
 public:
  explicit Track(TRACKMODE mode) { SetTrackInfo(TrackProperties::Of(mode, 10)); }

  std::u16string_view GetName() const override { return u"track"; }
  bool Open() override { return true; }
  bool Read(void*, uint32_t, uint32_t* read) override {
    *read = 0;
    return true;
  }
  void Close() override {}
  CTransferItem* GetNextItem() override { return nullptr; }
};

class TrackList final : public CGeneratorCompilation {
 public:
  int32_t GetItemCount() override { return static_cast<int32_t>(tracks.size()); }
  CTransferItem* GetItem(int32_t index) override {
    return index < GetItemCount() ? &tracks[index] : nullptr;
  }
  CAbstractCDTextInfo* GetCdTextInfo() override { return nullptr; }

  std::vector<Track> tracks;
};

TEST(Generator, TellsTheDiscTypeByTheFirstTrack) {
  TrackList list;
  EXPECT_TRUE(list.IsKindOf(ItemKind::GeneratorCompilation));
  EXPECT_EQ(list.GetName(), u"Generator Compilation");
  EXPECT_EQ(list.GetDiscType(), DISC_TOC_TYPE::Unknown);

  constexpr TRACKMODE kNoMode = static_cast<TRACKMODE>(TRM_ILLEGAL_MODE + 1);
  for (const auto& [first, type] : {std::pair{TRM_AUDIO_NOPRE, DISC_TOC_TYPE::CdRom},
                                    {TRM_DATA_MODE1, DISC_TOC_TYPE::CdRom},
                                    {TRM_DATA_MODE2_FORM1_NOSUB, DISC_TOC_TYPE::CdRomXa},
                                    {kNoMode, DISC_TOC_TYPE::CdRomXa}}) {
    list.tracks = {Track(first), Track(TRM_DATA_MODE2_2336)};
    EXPECT_EQ(list.GetDiscType(), type) << first;
  }
}

}  // namespace
}  // namespace vorx
