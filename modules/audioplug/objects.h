// The objects that the manager hands out: plug-ins, decoders, target items and errors.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "modules/audioplug/cd_audio_stream.h"
#include "modules/audioplug/com_object.h"

namespace vorx::audioplug {

// The plug-ins, in the order of the manager's list.
enum class PluginId : int32_t { Wav = 0, Aiff = 1, Mp3 = 2, WavTarget = 3 };
inline constexpr int32_t kPluginCount = 4;

// A new reference to the plug-in object; the objects live as long as the manager's module.
IUnknownBase* GetPlugin(PluginId id);
// The target interface of the WAV target plug-in, without a reference.
audio::ITarget* GetWavTarget();

// A decoder over an open stream, made by `plugin`; one reference.
IUnknownBase* MakeDecoder(std::unique_ptr<CdAudioStream> stream, PluginId plugin);
// A target item that writes CD audio into a WAV file; one reference.
IUnknownBase* MakeWavTargetItem();
// An error object with a text and a detail (UTF-8); one reference.
audio::IErrorObject* MakeError(std::string_view text, std::string_view detail);

}  // namespace vorx::audioplug
