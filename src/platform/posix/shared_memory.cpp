#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/unicode.h"

namespace vorx::platform {
namespace {

std::string ObjectName(const std::u16string& name) { return "/" + ToUtf8(name); }

// An object outlives a process that crashes. Its publisher therefore keeps it locked, and one that
// nobody has locked counts as gone.
class Section final : public SharedMemory {
 public:
  Section(std::string name, int descriptor) : name_(std::move(name)), descriptor_(descriptor) {}
  ~Section() override {
    shm_unlink(name_.c_str());
    close(descriptor_);
  }

 private:
  const std::string name_;
  const int descriptor_;
};

bool IsLiveAndOurs(int descriptor) {
  struct stat facts;
  return fstat(descriptor, &facts) == 0 && facts.st_uid == geteuid() &&
         flock(descriptor, LOCK_SH | LOCK_NB) != 0;
}

}  // namespace

std::unique_ptr<SharedMemory> SharedMemory::Publish(const std::u16string& name,
                                                    std::span<const uint8_t> content) {
  const std::string object = ObjectName(name);
  shm_unlink(object.c_str());
  const int descriptor = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
  if (descriptor < 0) return nullptr;
  auto section = std::make_unique<Section>(object, descriptor);
  const bool written = write(descriptor, content.data(), content.size()) == std::ssize(content);
  if (!written || flock(descriptor, LOCK_EX) != 0) return nullptr;
  return section;
}

std::optional<std::vector<uint8_t>> SharedMemory::Read(const std::u16string& name, size_t size) {
  std::vector<uint8_t> content(size);
  const int descriptor = shm_open(ObjectName(name).c_str(), O_RDONLY | O_NONBLOCK, 0);
  if (descriptor < 0) return std::nullopt;
  const bool done = IsLiveAndOurs(descriptor) && read(descriptor, content.data(), size) >= 0;
  close(descriptor);
  if (!done) return std::nullopt;
  return content;
}

}  // namespace vorx::platform
