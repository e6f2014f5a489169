// The two stored forms of a PathTree. Numbers are little-endian and names are UTF-16.
//
// Archive: kEmptyTree, or 0 and the top-level list. A list is its nodes (u32 name length, name,
// i32 count, flags), followed by their child lists.
// Flat: the nodes in pre-order (u16 name length + 1, name, terminator, u32 index, flags).
#include <algorithm>

#include "foundation/paths/path_syntax.h"
#include "foundation/paths/path_tree.h"
#include "platform/code_page.h"

namespace vorx {
namespace {

constexpr uint8_t kHasChildren = 1;
constexpr uint8_t kHasNextSibling = 2;
constexpr uint8_t kEmptyTree = 4;
constexpr size_t kFlatUnitsPerNode = 8;

using Nodes = std::list<PathTreeNode>;

template <size_t kBytes>
void Append(std::vector<uint8_t>& output, uint64_t value) {
  output.resize(output.size() + kBytes);
  WriteLittleEndian<kBytes>(&output[output.size() - kBytes], value);
}

void AppendName(std::vector<uint8_t>& output, const std::u16string& name) {
  for (const char16_t unit : name) Append<2>(output, unit);
}

uint8_t FlagsOf(const PathTreeNode& node, const Nodes& list) {
  return (node.children().empty() ? 0 : kHasChildren) |
         (&node == &list.back() ? 0 : kHasNextSibling);
}

void SaveList(const Nodes& list, std::vector<uint8_t>& output) {
  for (const PathTreeNode& node : list) {
    Append<4>(output, node.name().size());
    AppendName(output, node.name());
    Append<4>(output, static_cast<uint32_t>(node.count()));
    output.push_back(FlagsOf(node, list));
  }
  for (const PathTreeNode& node : list) SaveList(node.children(), output);
}

bool WriteFlatList(const Nodes& list, std::vector<uint8_t>& output) {
  for (const PathTreeNode& node : list) {
    if (node.name().size() >= UINT16_MAX) return false;
    Append<2>(output, node.name().size() + 1);
    AppendName(output, node.name());
    Append<2>(output, 0);
    Append<4>(output, node.index());
    output.push_back(FlagsOf(node, list));
    if (!WriteFlatList(node.children(), output)) return false;
  }
  return true;
}

size_t FlatSizeOf(const Nodes& list) {
  size_t units = 0;
  for (const PathTreeNode& node : list) {
    units += node.name().size() + kFlatUnitsPerNode + FlatSizeOf(node.children());
  }
  return units;
}

}  // namespace

// Takes fields off the front of the input. Once one is missing, ok() stays false.
class PathTree::Reader {
 public:
  explicit Reader(ByteView input) : rest_(input) {}

  bool ok() const { return ok_; }
  ByteView rest() const { return rest_; }

  uint8_t U8() { return Take(1).U8(0); }
  uint16_t U16() { return Take(2).Le16(0); }
  uint32_t U32() { return Take(4).Le32(0); }

  std::u16string WideText(uint32_t length) {
    const ByteView bytes = Take(uint64_t{length} * 2);
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = bytes.Le16(i * 2);
    return text;
  }
  std::u16string NarrowText(uint32_t length) { return ConvertToWide(Take(length).Text(0, length)); }

 private:
  ByteView Take(uint64_t size) {
    ok_ = ok_ && rest_.Contains(0, size);
    if (!ok_) return {};
    const ByteView field = rest_.Sub(0, size);
    rest_ = rest_.Sub(size);
    return field;
  }

  ByteView rest_;
  bool ok_ = true;
};

void PathTree::Save(std::vector<uint8_t>& output) const {
  output.push_back(top_level().empty() ? kEmptyTree : 0);
  SaveList(top_level(), output);
}

bool PathTree::Load(ByteView& input, bool wide_names) {
  Clear();
  Reader reader(input);
  if (reader.U8() != kEmptyTree && !LoadList(reader, wide_names, root_, 0)) {
    Clear();
    return false;
  }
  input = reader.rest();
  return true;
}

bool PathTree::LoadList(Reader& reader, bool wide_names, PathTreeNode& parent, size_t depth) {
  if (depth >= kMaxDepth) return false;
  std::vector<PathTreeNode*> folders;
  for (uint8_t flags = kHasNextSibling; flags & kHasNextSibling;) {
    const uint32_t length = reader.U32();
    PathTreeNode& node =
        parent.Child(wide_names ? reader.WideText(length) : reader.NarrowText(length));
    node.count_ = static_cast<int32_t>(reader.U32());
    flags = reader.U8();
    if (!reader.ok()) return false;
    if (flags & kHasChildren) folders.push_back(&node);
  }
  return std::ranges::all_of(
      folders, [&](PathTreeNode* node) { return LoadList(reader, wide_names, *node, depth + 1); });
}

bool PathTree::WriteFlat(std::vector<uint8_t>& output) const {
  return WriteFlatList(top_level(), output);
}

size_t PathTree::GetFlatSize() const { return FlatSizeOf(top_level()); }

bool PathTree::ReadFlat(std::u16string_view base_path, ByteView& input) {
  if (input.empty()) return true;
  Reader reader(input);
  std::vector<std::u16string> components = GetPathComponents(ComposePath(true, {base_path}));
  if (!ReadFlatList(reader, components)) return false;
  input = reader.rest();
  return true;
}

bool PathTree::ReadFlatList(Reader& reader, std::vector<std::u16string>& components) {
  if (components.size() >= kMaxDepth) return false;
  for (uint8_t flags = kHasNextSibling; flags & kHasNextSibling;) {
    const std::u16string name = reader.WideText(reader.U16());
    const uint32_t index = reader.U32();
    flags = reader.U8();
    if (!reader.ok()) return false;
    components.push_back(name.substr(0, name.find(u'\0')));
    AddComponents(components, 1)->index_ = index;
    if ((flags & kHasChildren) && !ReadFlatList(reader, components)) return false;
    components.pop_back();
  }
  return true;
}

}  // namespace vorx
