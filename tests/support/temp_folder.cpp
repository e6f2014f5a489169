/*
 * Keeps a scratch folder under /tmp for the life of an object. The path is stored in the host's
 * form, and each access to the file system goes through Host() and then NativePath(), which on
 * Windows puts the host's root drive in front. The destructor removes the whole tree and ignores
 * the errors that the file system reports through error codes.
 */
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/unicode.h"
#include "tests/support/shell.h"

namespace vorx::test {
namespace {

namespace fs = std::filesystem;

fs::path NativePath(const std::string& host_path) {
#ifdef _WIN32
  const std::u16string path = FromUtf8(kHostRootDrive + host_path);
  return fs::path(std::wstring(path.begin(), path.end())).make_preferred();
#else
  return host_path;
#endif
}

// MinGW's remove_all tries for ever to remove a file that cannot be. A folder that was extracted
// read-only is opened up first, or only root could empty it.
void RemoveTree(const fs::path& path) {
  // The status is that of a link itself, so a link to a folder is removed without emptying its
  // target. Children go first, because remove() takes only an empty folder.
  std::error_code ignored;
  if (fs::is_directory(fs::symlink_status(path, ignored))) {
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::directory_iterator(path, ignored)) RemoveTree(entry.path());
  }
  fs::remove(path, ignored);
}

}  // namespace

TempFolder::TempFolder() {
  std::random_device random;
  // create_directory() answers false for a folder that exists, so a name in use leads to another
  // draw.
  do {
    host_path_ = "/tmp/vorx-test-" + std::to_string(random());
  } while (!fs::create_directory(NativePath(host_path_)));
}

TempFolder::~TempFolder() { RemoveTree(NativePath(host_path_)); }

std::u16string TempFolder::Path(std::string_view name) const {
#ifdef _WIN32
  const std::wstring path = NativePath(Host(name)).native();
  return {path.begin(), path.end()};
#else
  return FromUtf8(Host(name));
#endif
}

std::string TempFolder::Host(std::string_view name) const {
  return name.empty() ? host_path_ : host_path_ + "/" + std::string(name);
}

std::u16string TempFolder::Write(std::string_view name, std::string_view content) const {
  const fs::path path = NativePath(Host(name));
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  // The flush belongs to the check: without it, an error in writing the buffered rest would go
  // unseen. A failure marks the test as failed but does not stop it.
  EXPECT_TRUE(file << content << std::flush) << "cannot write " << Host(name);
  return Path(name);
}

std::u16string TempFolder::MakeFolder(std::string_view name) const {
  fs::create_directories(NativePath(Host(name)));
  return Path(name);
}

std::string TempFolder::Read(std::string_view name) const {
  std::ostringstream content;
  // A missing file leaves the stream buffer closed, nothing is copied, and the result is empty.
  content << std::ifstream(NativePath(Host(name)), std::ios::binary).rdbuf();
  return std::move(content).str();
}

std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  // The standard fixes the numbers of mt19937 but not those of its distributions, so the low byte
  // is taken directly.
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

}  // namespace vorx::test
