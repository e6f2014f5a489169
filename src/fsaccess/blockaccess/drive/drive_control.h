// The extensions through which a block writer's user controls the recording.
#pragma once

#include "fsaccess/blockaccess/drive/drive_block_writer.h"

namespace vorx {

class CVorxBAExtSessionControl final : public ExtensionImpl<IVorxBAExtSessionControl> {
 public:
  CVorxBAExtSessionControl(CDRDriver& driver, CDriveFileSystemBlockWriter& writer)
      : driver_(driver), writer_(writer) {}

  FSResult CloseSession(VorxCloseMode mode) override;

 private:
  CDRDriver& driver_;
  CDriveFileSystemBlockWriter& writer_;
};

class CVorxBAExtFragmentReservation final : public ExtensionImpl<IVorxBAExtFragmentReservation> {
 public:
  CVorxBAExtFragmentReservation(CDRDriver& driver, CDriveFileSystemBlockWriter& writer)
      : driver_(driver), writer_(writer) {}

  FSResult ReserveFragment(uint32_t blocks, uint32_t reserved, uint64_t* first_block) override;
  FSResult CloseFragment(uint64_t first_block) override;
  int32_t GetMaxOpenFragments() override { return 2; }  // a DVD-R's limit
  int32_t CountOpenFragments() override;
  IFragmentInfoSet* GetFragments() override;
  FSResult CloseSessionAndFragments(VorxCloseMode mode) override;

 private:
  CDRDriver& driver_;
  CDriveFileSystemBlockWriter& writer_;
};

class CVorxBAExtBlankAreaControl final : public ExtensionImpl<IVorxBAExtBlankAreaControl> {
 public:
  explicit CVorxBAExtBlankAreaControl(CDRDriver& driver) : driver_(driver) {}

  uint64_t GetNextWritableBlock() override;
  uint64_t GetCapacity() override;
  uint32_t GetCapacityFirstValue() override;

 private:
  CDRDriver& driver_;
};

class CVorxBAExtDVDPRWFormat final : public ExtensionImpl<IVorxBAExtDVDPRWFormat> {
 public:
  CVorxBAExtDVDPRWFormat(CDRDriver& driver, CDriveFileSystemBlockWriter& writer)
      : driver_(driver), writer_(writer) {}

  bool GetFormatState(State* state, uint32_t* percent) override;
  bool Format(Step step) override;

 private:
  CDRDriver& driver_;
  CDriveFileSystemBlockWriter& writer_;
};

}  // namespace vorx
