/*
 * Lets libsndfile work on a SourceFile by forwarding its file callbacks. The SourceFile comes back
 * to each callback as the untyped user pointer, so the shared table keeps no state and the file
 * must outlive the sound opened over it.
 */
#include "modules/audioplug/sndfile_io.h"

namespace vorx::audioplug {
namespace {

SourceFile& FileOf(void* user) { return *static_cast<SourceFile*>(user); }

sf_count_t Length(void* user) { return FileOf(user).size(); }
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  return FileOf(user).Seek(offset, whence);
}
sf_count_t Read(void* buffer, sf_count_t count, void* user) {
  return FileOf(user).Read(buffer, static_cast<size_t>(count));
}
sf_count_t Write(const void* data, sf_count_t count, void* user) {
  return FileOf(user).Write(data, static_cast<size_t>(count));
}
sf_count_t Tell(void* user) { return FileOf(user).position(); }

SF_VIRTUAL_IO io = {Length, Seek, Read, Write, Tell};

}  // namespace

SF_VIRTUAL_IO* SourceFileIo() { return &io; }

}  // namespace vorx::audioplug
