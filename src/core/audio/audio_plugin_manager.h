// The process's one audio plug-in manager, from kelaudioplug in the library's folder.
#pragma once

#include "contracts/audio/audio_plugins.h"

namespace vorx {

// A new reference to the manager, loading and starting it on first use; empty when it cannot be
// had (an entry explains why). Callers make their first calls from one thread, so there is no lock.
audio::ComPtr<audio::IAudioPluginManager> LoadAudioPluginManager();

// Shuts the manager down and unloads its module, at the library's end. Every reference that was
// handed out must be released before.
void UnloadAudioPluginManager();

}  // namespace vorx
