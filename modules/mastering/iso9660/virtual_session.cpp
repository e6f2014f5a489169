#include "modules/mastering/iso9660/virtual_session.h"

#include <algorithm>

#include "formats/iso9660/session_table.h"
#include "formats/iso9660/volume_descriptor.h"
#include "modules/mastering/mastering_error.h"
#include "platform/code_page.h"

namespace vorx::iso9660 {
namespace {

using mastering::ImagePlan;
using mastering::MasteringError;

SessionTable ReadEarlierSessions(CFileItem* chunk) {
  if (!chunk) return {};
  std::vector<uint8_t> bytes(kSessionTableSize);
  uint32_t size = 0;
  if (const std::unique_ptr<PFile> file = chunk->OpenContentFile()) {
    file->Read(bytes.data(), kSessionTableSize, &size);
  }
  std::optional<SessionTable> table = SessionTable::Parse(ByteView(bytes).Sub(0, size));
  if (!table) throw MasteringError("The record of the disc's earlier sessions is damaged.");
  return std::move(*table);
}

SessionTable::Session DescribeSession(CISO9660Compilation& compilation, uint32_t first_block) {
  VolumeDescriptorInfo primary;
  compilation.FillVolumeDescriptor(primary);
  const std::u16string name = compilation.GetSupplementaryDescriptorInfo().texts.volume;
  return {first_block, primary.creation, name.empty() ? ConvertToWide(primary.texts.volume) : name};
}

void RepeatDescriptors(ImagePlan& plan) {
  const uint32_t first = plan.first_block() + kSystemAreaBlocks;
  for (size_t i = 0, count = plan.runs().size(); i < count; ++i) {
    const ImagePlan::Run& run = plan.runs()[i];
    if (run.bytes() && run.block >= first && run.block < first + kSpareDescriptorsDistance) {
      plan.PutBytes(run.block + kSpareDescriptorsDistance,
                    std::vector<uint8_t>(run.bytes(), run.bytes() + run.size));
    }
  }
}

}  // namespace

bool IsVirtualSession(CISO9660Compilation& compilation, const CTransferSettings& settings) {
  return compilation.GetMultisessionType() != MultisessionType::None &&
         std::ranges::any_of(settings.recorders, [](CDRDriver* recorder) {
           return recorder && recorder->GetProperty(DriveProperty::VirtualMultisession) != 0;
         });
}

void ReserveSessionHead(ImagePlan& plan) {
  const uint32_t start = plan.cursor();
  if (plan.Allocate(kSessionHeadBlocks - (start - plan.first_block())) != start) {
    throw MasteringError("A fixed file lies where a virtual session keeps its descriptors.");
  }
}

void WriteSessionHead(CISO9660Compilation& compilation, ImagePlan& plan) {
  SessionTable table = ReadEarlierSessions(compilation.GetChunkItem());
  std::erase_if(table.sessions, [&](const SessionTable::Session& overwritten) {
    return overwritten.first_block >= plan.first_block();
  });
  table.sessions.push_back(DescribeSession(compilation, plan.first_block()));
  table.next_block = plan.end_block();
  plan.PutBytes(plan.first_block() + kSessionTableBlock, table.Write());
  RepeatDescriptors(plan);
}

}  // namespace vorx::iso9660
