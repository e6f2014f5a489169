/*
 * Builds a file tree in memory and has a generator module write it into an image file. The Add
 * methods hang each item into its folder and, for files, also into a list in the order of adding;
 * the compilation's overrides hand out both. Generate takes the module's generator through Init,
 * Begin and SetTarget in that order, then copies its first transfer item into the image. A deque
 * holds the items, so their addresses stay valid as more are added and plain pointers can link
 * them.
 */
#include "tests/support/memory_compilation.h"

#include <utility>

#include <cstring>

#include "contracts/burn/generator.h"
#include "contracts/file_system/entry_snapshots.h"
#include "foundation/files/mem_pfile.h"
#include "foundation/files/portable_file.h"
#include "platform/file.h"
#include "platform/module.h"
#include "platform/text_case.h"
#include "platform/unicode.h"
#include "support/errors/error_list.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

// Only the first dot stays, and whatever is not an ASCII letter or digit turns into '_':
// "read.me.txt" becomes "READ.ME_TXT".
std::string MakeIsoName(std::u16string_view name) {
  std::string result;
  for (char16_t c : ToUpperAscii(name.substr(0, 31))) {
    const bool is_first_dot = c == u'.' && result.find('.') == result.npos;
    const bool is_kept = is_first_dot || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    result += is_kept ? static_cast<char>(c) : '_';
  }
  return result;
}

// Gigabytes pass through here, and the memcmp() of Windows' C library goes byte by byte.
[[gnu::optimize("O2")]] bool IsZero(const std::vector<uint32_t>& words) {
  // Each step reads eight words, so the size must be a multiple of 8, as the 65,536 words of
  // WriteTrack are.
  for (const uint32_t *w = words.data(), *end = w + words.size(); w != end; w += 8) {
    if (w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) return false;
  }
  return true;
}

bool WriteTrack(CTransferItem& track, const std::u16string& image, uint64_t position) {
  platform::File file;
  file.Open(image, {platform::FileAccess::ReadWrite, platform::FileCreation::OpenOrCreate});
  // Drops what an earlier run left behind the session's start, and keeps what lies before it.
  file.SetSize(position);
  if (!track.Open()) return false;
  // Not a multiple of any block size, so that reads end in the middle of blocks.
  constexpr uint32_t kReadSize = 250'001;
  // These 262,144 bytes hold more than one read. The part that no read reaches stays zero, so the
  // whole buffer can be tested; bytes left over from an earlier read can at worst cause a needless
  // write after a short one.
  std::vector<uint32_t> buffer(1 << 16);
  for (uint32_t count = 1; count > 0; position += count) {
    if (!track.Read(buffer.data(), kReadSize, &count)) return false;
    size_t written;
    if (!IsZero(buffer)) file.WriteAt(position, buffer.data(), count, &written);
  }
  track.Close();
  // Skipped zeros at the end have not lengthened the file, so the final size must be set here.
  return file.SetSize(position) == 0;
}

}  // namespace

IVorxFSExtUDFFileDataExtents* MemoryItem::EnsureDataExtentsExtension() {
  if (!FindExtension(IVorxFSExtUDFFileDataExtents::kType)) {
    AddExtension(MakeVorxPtr<CCloneVorxFSExtUDFFileDataExtents>());
  }
  return FindExtensionOf<IVorxFSExtUDFFileDataExtents>(*this);
}

uint64_t MemoryItem::GetChildCount() {
  uint64_t count = 0;
  for (const MemoryItem* child = first_child; child; child = child->next_sibling) ++count;
  return count;
}

CFileSystemItem* MemoryItem::GetNextChild(CFileSystemItem* child) {
  return static_cast<MemoryItem*>(child)->next_sibling;
}

const CFileSystemNameBuffer* MemoryItem::GetFileSystemName(FileSystemNameKind name_kind) {
  const bool is_long = name_kind == FileSystemNameKind::Joliet;
  // Each kind of name has its own buffer, so an ISO name and a Joliet name can be held together;
  // asking again for the same kind overwrites the earlier answer.
  NameBuffer& buffer = names_[is_long];
  buffer.is_unicode = is_long;
  buffer.bytes = is_long ? "" : iso_name;
  for (char16_t c : is_long ? long_name : u"") {
    // High byte first, as Joliet wants it: 'A' becomes the bytes 00 41.
    buffer.bytes += {static_cast<char>(c >> 8), static_cast<char>(c)};
  }
  return &buffer;
}

MemoryCompilation::MemoryCompilation() {
  // The root is known under the empty path, which ends the recursion between AddItem and
  // AddFolder.
  folders_[""] = &items_.emplace_back();
  root().is_folder = true;
  primary.texts.volume = "TEST";
  primary.creation = primary.modification = kItemTime;
  supplementary.joliet = true;
  supplementary.texts.volume = u"Test";
}

MemoryItem& MemoryCompilation::AddItem(std::string_view path) {
  const size_t slash = path.rfind('/');
  // For "a/b/c.txt" this makes "a/b", which in turn makes "a" if it is not there yet. Without a
  // slash the item goes into the root.
  MemoryItem& folder = AddFolder(slash == path.npos ? "" : path.substr(0, slash));
  MemoryItem& item = items_.emplace_back();
  item.name = FromUtf8(path.substr(slash + 1));
  item.iso_name = MakeIsoName(item.name);
  item.long_name = item.name.substr(0, longest_name);
  // New items go to the front, so a folder's children come in the reverse order of adding, unlike
  // the list of files.
  item.next_sibling = std::exchange(folder.first_child, &item);
  return item;
}

MemoryItem& MemoryCompilation::AddFolder(std::string_view path) {
  if (const auto known = folders_.find(path); known != folders_.end()) return *known->second;
  MemoryItem& folder = AddItem(path);
  folder.is_folder = true;
  folders_.emplace(path, &folder);
  return folder;
}

MemoryItem& MemoryCompilation::AddFile(std::string_view path, std::string content) {
  MemoryItem& file = AddItem(path);
  // The size must be taken before the closure below takes the content over.
  file.size = content.size();
  file.open = [content = std::move(content)] {
    return std::make_unique<CMemPFile>(content.data(), static_cast<uint32_t>(content.size()));
  };
  *std::exchange(list_end_, &file.next_listed) = &file;
  return file;
}

MemoryItem& MemoryCompilation::AddHugeFile(std::string_view path, std::string end) {
  struct MostlyZeros : CMemPFile {
    using CMemPFile::CMemPFile;
    // A read gives either zeros or bytes of the tail, not both: with 1000 zeros left, a request
    // for 4096 bytes gets 1000, and the next read begins the tail. Callers must go by the count
    // they get back.
    FileError Read(void* buffer, uint32_t count, uint32_t* read) override {
      if (zeros_left == 0) return CMemPFile::Read(buffer, count, read);
      *read = std::min(count, zeros_left);
      zeros_left -= *read;
      std::memset(buffer, 0, *read);
      return kFileOk;
    }
    uint32_t zeros_left = kHugeFileZeros;
  };
  MemoryItem& item = AddFile(path, "");
  // Widened to 64 bits first, because a tail of 4096 bytes already brings the sum to 4 GiB, which
  // 32 bits cannot hold.
  item.size = uint64_t{kHugeFileZeros} + end.size();
  item.open = [end] { return std::make_unique<MostlyZeros>(end.data(), end.size()); };
  return item;
}

MemoryItem& MemoryCompilation::AddFileFrom(std::string_view path, const std::u16string& source,
                                           uint64_t size) {
  // Added as an empty file to enter the tree and the list; then its size and opener are replaced.
  // The size is not compared with the source.
  MemoryItem& file = AddFile(path, "");
  file.size = size;
  file.open = [source] { return std::make_unique<CPortableFile>(source, OpenMode::Read); };
  file.plain_path = source;
  return file;
}

std::string Generate(std::u16string_view module_name, CCompilation& compilation,
                     const std::u16string& image, uint32_t session_start, CDRDriver* recorder) {
  // Otherwise an entry from an earlier call could be reported as this one's failure.
  ERRClearErrors();
  const platform::Module module = platform::Module::Load(module_name);
  const auto open = module.Find<OpenGeneratorFunction>(kOpenGeneratorName);
  if (!open) return "cannot load " + ToUtf8(module_name);
  CTransferSettings settings;
  if (recorder) settings.recorders = {recorder};
  // Declared after the module, so it is destroyed before the module that its code comes from.
  const std::unique_ptr<CAbstractGenerator> generator(open());
  if (generator->Init(nullptr, compilation, settings) && generator->Begin() &&
      generator->SetTarget({session_start}) &&
      WriteTrack(*generator->GetFirstItem(), image, uint64_t{session_start} * 2048)) {
    return "";
  }
  const std::string text = ToUtf8(GetLatestErrorDescription(false));
  // An empty answer means success, so a failure without a text needs words of its own.
  return text.empty() ? "failed without an error entry" : text;
}

}  // namespace vorx::test
