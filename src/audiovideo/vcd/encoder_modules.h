// The MPEG encoder plug-ins of the process: which one serves, and the objects it makes.
//
// Any thread may call these; one lock guards the process-wide state. The chosen module stays
// loaded while an object of it lives.
#pragma once

#include <cstdint>
#include <string>

#include "contracts/video/mpeg_encoder.h"

namespace vorx {

// The modules that are tried: two MPEG-1 plug-ins, of which the first one that serves is taken,
// and the MPEG-2 plug-in.
struct EncoderModuleNames {
  std::u16string mpeg1_first;
  std::u16string mpeg1_next;
  std::u16string mpeg2;
};

// Tests put modules of their own in place of the installed ones. Only while no object lives; it
// forgets which plug-ins were found.
void SetEncoderModuleNames(const EncoderModuleNames& names);
void RestoreEncoderModuleNames();

// An encoder object, given back to its plug-in with the owner.
class EncoderObject {
 public:
  EncoderObject() = default;
  explicit EncoderObject(video::IMpegEncoder* object) : object_(object) {}
  ~EncoderObject() { Reset(); }
  EncoderObject(EncoderObject&& other) noexcept : object_(other.object_) {
    other.object_ = nullptr;
  }
  EncoderObject& operator=(EncoderObject&& other) noexcept;

  void Reset();
  video::IMpegEncoder* get() const { return object_; }
  video::IMpegEncoder* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  video::IMpegEncoder* object_ = nullptr;
};

// A new object of the plug-in with the higher version; MPEG-2's when both have the same. None,
// with an error entry naming `path`, when no plug-in serves; none without one when the MPEG-2
// plug-in is of a version too old to take. A plug-in that is missing while another one serves
// leaves no entry.
EncoderObject SelectEncoderModule(std::u16string_view path = {});

// The version of the module that is loaded now; 0 when none is.
uint16_t GetLoadedEncoderVersion();

}  // namespace vorx
