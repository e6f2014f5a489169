#pragma once

// The file names of the modules that the engine loads by name, from its own folder only. They are
// the Windows names; platform::Module::Load makes them the system's own (kelisogen.so on Linux).
// Every module's name is written here and nowhere else.
namespace vorx {

// Drive drivers.
inline constexpr char16_t kMmcDriverModule[] = u"kelmmc.dll";
inline constexpr char16_t kImageRecorderModule[] = u"kelimage.dll";

// Generators, as compilations name them.
inline constexpr char16_t kIsoGeneratorModule[] = u"kelisogen.dll";
inline constexpr char16_t kUdfGeneratorModule[] = u"keludfgen2.dll";
inline constexpr char16_t kVideoRecordingUdfGeneratorModule[] = u"keludfgen.dll";
inline constexpr char16_t kFatGeneratorModule[] = u"kelfatgen.dll";
inline constexpr char16_t kCueGeneratorModule[] = u"kelcuegen.dll";
// What a compilation of a kind without a generator of its own names.
inline constexpr char16_t kOtherGeneratorModule[] = u"kelgenerator.dll";
// The copy engine: the tracks of a disc in a source drive.
inline constexpr char16_t kCopyEngineModule[] = u"kelcdcopy.dll";
// The tracks of disc images and cue sheets.
inline constexpr char16_t kImageGeneratorModule[] = u"kelimagegen.dll";

// The layout of Video CDs, for the compilation.
inline constexpr char16_t kVideoCdEngineModule[] = u"kelvcdengine.dll";

// File-system drivers. Not all of them need be installed.
inline constexpr char16_t kIsoDriverModule[] = u"kelisofs.dll";
inline constexpr char16_t kUdfDriverModule[] = u"keludffs.dll";
inline constexpr char16_t kUdfImportModule[] = u"keludfimport.dll";
inline constexpr char16_t kFatImportModule[] = u"kelfatimport.dll";
inline constexpr char16_t kBdDriverModule[] = u"kelbdfs.dll";
inline constexpr char16_t kHddImportModule[] = u"kelhddimport.dll";
inline constexpr char16_t kHfsImportModule[] = u"kelhfsimport.dll";
inline constexpr char16_t kTmpvImportModule[] = u"keltmpvimport.dll";

// The audio plug-in manager: decoders of audio files and targets of audio extraction.
inline constexpr char16_t kAudioPluginModule[] = u"kelaudioplug.dll";

// The MPEG encoder plug-ins, in the order in which they are tried. None of them need be installed.
inline constexpr char16_t kMpeg1EncoderModule[] = u"kelmpegenc1.dll";
inline constexpr char16_t kMpeg1EncoderModuleNext[] = u"kelmpegenc2.dll";
inline constexpr char16_t kMpeg2EncoderModule[] = u"kelmpeg2enc.dll";

// The video converter, which nothing loads yet.
inline constexpr char16_t kVideoConverterModule[] = u"kelvideoconv.dll";

// Locks between processes.
inline constexpr char16_t kDriveLockModule[] = u"keldrivelock.dll";

}  // namespace vorx
