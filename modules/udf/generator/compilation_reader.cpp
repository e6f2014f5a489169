/*
 * Translates a UDF compilation and its mastering source tree into the writer's types: volume
 * options, a file tree and runs of data. ReadFileTree notes each node's encoded name size, type
 * and children at once, and gives the tree an ItemFacts that fetches names, times and runs from
 * the items later. Names are thus read twice, and the second reading has to match the size noted
 * in the first. Files of an earlier session are looked up through their old file entry, which can
 * decide their type and supply data embedded in it.
 */
#include "modules/udf/generator/compilation_reader.h"

#include "formats/udf/file_entry.h"
#include "modules/mastering/mastering_error.h"
#include "platform/unicode.h"
#include "support/text/messages.h"

namespace vorx::udf {
namespace {

using mastering::MasteringError;
using mastering::SourceNode;

Revision ToRevision(UdfRevision revision) {
  switch (revision) {
    case UdfRevision::V150: return Revision::V150;
    case UdfRevision::V200: return Revision::V200;
    case UdfRevision::V201: return Revision::V201;
    case UdfRevision::V250: return Revision::V250;
    case UdfRevision::V260: return Revision::V260;
    // A revision without a case of its own becomes V102, which ReadOptions accepts with a physical
    // partition alone.
    default: return Revision::V102;
  }
}

PartitionKind ToPartitionKind(UdfPartitionType type) {
  switch (type) {
    case UdfPartitionType::Virtual: return PartitionKind::Virtual;
    case UdfPartitionType::Sparable: return PartitionKind::Sparable;
    default: return PartitionKind::Physical;
  }
}

// Video recorders go on writing to these volumes.
bool IsVideoRecording(ContentType type) {
  return type == ContentType::DvdPlusVr || type == ContentType::DvdMinusVr ||
         type == ContentType::BluRayVideo;
}

// The long name, encoded, appended to `out`.
void AppendLongName(CFileSystemItem& item, std::string* out) {
  // A name that the item already holds is encoded from there, so no buffer is obtained that would
  // need a release.
  if (const std::u16string_view held = item.GetHeldLongName(); !held.empty()) {
    return AppendText(out, held);
  }
  const CFileSystemNameBuffer* buffer = item.GetFileSystemName(FileSystemNameKind::Joliet);
  // Nothing was obtained here, so this path leaves without the release at the end.
  if (!buffer) {
    *out += EncodeText(item.GetName());
    return;
  }
  const ByteView bytes(static_cast<const uint8_t*>(buffer->GetBuffer()), buffer->GetLength());
  // Unicode buffers hold big-endian text. In others each byte is one character, widened to 16 bits
  // before it is encoded.
  if (buffer->IsUnicode()) {
    AppendBigEndianText(out, bytes);
  } else {
    *out += EncodeText(std::u16string(bytes.begin(), bytes.end()));
  }
  // `bytes` points into the item's buffer, so the release has to come after its last use.
  item.ReleaseFileSystemName(FileSystemNameKind::Joliet);
}

// `name` is room that is used again for every node.
uint8_t ReadNameSize(const SourceNode& node, std::string* name) {
  size_t size = 0;
  if (const std::u16string_view held = node.item->GetHeldLongName(); !held.empty()) {
    // Counts without encoding. The result must equal what AppendText later writes for this name,
    // because AppendName compares the two.
    size = EncodedSize(held);
  } else {
    name->clear();
    AppendLongName(*node.item, name);
    size = name->size();
  }
  // An encoded name starts with a byte that tells its character width, so a size of 1 means that
  // no characters follow. The name "A" takes 2 bytes.
  if (size == 1) node.Refuse("has no name.");
  // Must come before the cast to one byte, which would turn a size of 300 into 44.
  if (size > file_identifier::kMaxNameBytes) node.Refuse("has too long a name for UDF.");
  return static_cast<uint8_t>(size);
}

// The items keep their names and times until the image is written.
class ItemFacts final : public NodeSource {
 public:
  explicit ItemFacts(const mastering::SourceTree& sources) : sources_(sources) {}

  NodeTimes TimesOf(uint32_t node) const override {
    CFileSystemItem& item = *sources_.nodes()[node].item;
    return {.created = item.GetCreationTimeForWriting(),
            .modified = item.GetModificationTimeForWriting(),
            .accessed = item.GetAccessTimeForWriting()};
  }
  void AppendName(uint32_t node, size_t size, std::string* out) const override {
    const size_t start = out->size();
    const SourceNode& source = sources_.nodes()[node];
    // The root has no name and was noted with size 0, so appending nothing passes the check below.
    if (node != 0) AppendLongName(*source.item, out);
    // Lengths are compared, not characters: the name has to fill exactly the room that was counted
    // for it.
    if (out->size() - start != size) source.Refuse("changed its name while the disc was written.");
  }
  DataRuns RunsOf(uint32_t node) const override { return ReadRuns(sources_.nodes()[node]); }

 private:
  const mastering::SourceTree& sources_;
};

// The entry that a file has in the earlier session. The item keeps its bytes.
std::optional<FileEntryView> FindImportedEntry(const SourceNode& file) {
  // Goes through the node's file, so ReadType has to sort out folders before it calls this.
  if (file.file->GetEntryKind() != EntryKind::Imported) return std::nullopt;
  const auto* extension = FindExtensionOf<IVorxFSExtUDFFileEntry>(*file.item);
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  // Without an entry, ReadType takes the file for a plain one, while TakeOutEmbeddedData refuses
  // it.
  if (!extension || !extension->GetEntryBytes(&bytes, &size)) return std::nullopt;
  return FileEntryView::Parse({bytes, size});
}

// A link stays a link when its disc is continued.
FileType ReadType(const SourceNode& node) {
  if (node.is_folder()) return FileType::Folder;
  const std::optional<FileEntryView> entry = FindImportedEntry(node);
  const bool keeps_type =
      entry && (entry->type() == FileType::SymbolicLink || entry->type() == FileType::RealTimeFile);
  return keeps_type ? entry->type() : FileType::File;
}

}  // namespace

VolumeOptions ReadOptions(CUDFCompilation& compilation) {
  constexpr uint16_t kDvdPacketBlocks = 16;
  // A burn starts the generator before it validates the settings, so both give the same reason.
  constexpr int32_t kPartitionNeeds150Text = 119;
  VolumeDescriptorInfo descriptor;
  compilation.FillVolumeDescriptor(descriptor);
  // The descriptor's creation time becomes the recording time, or the present time when it has
  // none.
  VolumeOptions options{.revision = ToRevision(compilation.GetUDFRevision()),
                        .partition = ToPartitionKind(compilation.GetUDFPartitionType()),
                        .overwritable = IsVideoRecording(compilation.GetContentType()),
                        .label = compilation.GetUDFVolumeName(),
                        .recorded = descriptor.creation.value_or(CPortableTime::Now())};
  if (HasAny(compilation.GetMediumTypeMask(), DISC_MEDIA_TYPE::DVD_ANY)) {
    options.packet_blocks = kDvdPacketBlocks;
  }
  // Revisions that ToRevision does not list have become V102 and are stopped here too if the
  // partition is virtual or sparable.
  if (options.revision == Revision::V102 && options.partition != PartitionKind::Physical) {
    throw MasteringError(ToUtf8(LoadApiString(kPartitionNeeds150Text)));
  }
  return options;
}

FileTree ReadFileTree(const mastering::SourceTree& sources) {
  FileTree tree(std::make_unique<ItemFacts>(sources));
  tree.reserve(sources.nodes().size());
  std::string name;
  for (const SourceNode& node : sources.nodes()) {
    // Nodes are pushed in the order of the sources, so both lists share their indexes. Children
    // are stored as a range, which needs siblings with consecutive indexes: children 5, 6 and 7
    // give first 5 and count 3. The root gets itself, index 0, as its parent.
    tree.push_back({.name_size = node.parent ? ReadNameSize(node, &name) : uint8_t{0},
                    .type = ReadType(node),
                    .hidden = node.IsHidden()},
                   node.parent ? node.parent->index : 0,
                   {.first = node.children.empty() ? 0 : node.children.front()->index,
                    .count = static_cast<uint32_t>(node.children.size())});
  }
  return tree;
}

DataRuns ReadRuns(const SourceNode& file) {
  // Stays empty for a file of size 0 without fragments.
  DataRuns runs;
  // The same as the one piece that Pieces() would make, without a list for it.
  if (file.size > 0 && file.fragments().empty()) {
    runs.push_back({.bytes = file.size, .block = file.start_block});
    return runs;
  }
  for (const mastering::Extent& fragment : file.fragments()) {
    // A run starts on a block, so only the last one may end inside a block. Pieces of 2 and then
    // 0.5 blocks pass; 0.5 and then 2 are refused.
    if (!runs.empty() && runs.back().bytes % kBlockSize != 0) {
      file.Refuse("was imported in pieces that are not whole blocks.");
    }
    runs.push_back({.bytes = fragment.size,
                    .block = fragment.block,
                    .is_hole = fragment.form == mastering::Extent::Form::Hole});
  }
  return runs;
}

void TakeOutEmbeddedData(SourceNode& node) {
  const std::vector<mastering::Extent>& fragments = node.fragments();
  if (fragments.empty() || fragments[0].form != mastering::Extent::Form::Embedded) return;
  const std::optional<FileEntryView> entry = FindImportedEntry(node);
  // The entry may hold more bytes than the node's size, but not fewer, since that many are taken
  // from its start below.
  if (!entry || entry->form() != AllocationForm::Embedded || entry->size() < node.size) {
    node.Refuse("was imported without the file entry that holds its data.");
  }
  node.HoldData(entry->descriptors().Sub(0, node.size));
  node.placement = mastering::Placement::Free;
}

}  // namespace vorx::udf
