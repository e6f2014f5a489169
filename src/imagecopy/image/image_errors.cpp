#include "imagecopy/image/image_errors.h"

#include <algorithm>

#include "formats/image/image_file.h"
#include "foundation/track_mode.h"
#include "platform/format.h"
#include "support/media_info.h"

namespace vorx {
namespace {

using image::ChunkId;
namespace chunk = image::chunk;

constexpr size_t kLineSize = 256;  // characters of a dump line

struct CodeRow {
  int32_t first;
  int32_t last;
  bool fatal;
  ErrorKind icon;
};

// A code outside the table takes the row of 0: not fatal and no icon.
template <size_t kRows>
const CodeRow* FindRow(const CodeRow (&rows)[kRows], int32_t code) {
  const auto found = std::ranges::find_if(
      rows, [code](const CodeRow& row) { return code >= row.first && code <= row.last; });
  return found == std::end(rows) ? nullptr : found;
}

constexpr CodeRow kReadCodes[] = {{-7, -1, true, ErrorKind::Error}};
constexpr CodeRow kGeneratorCodes[] = {
    {1, 3, true, ErrorKind::Error},
    {-9, -1, true, ErrorKind::Error},
    {CImageGenError::kDescribed, CImageGenError::kDescribed, false, ErrorKind::Error},
    {-12, -11, true, ErrorKind::Error}};

template <size_t kRows>
void ApplyRow(CVorxError& entry, const CodeRow (&rows)[kRows]) {
  const CodeRow* row = FindRow(rows, entry.GetError());
  entry.SetFatal(row && row->fatal);
}

// The code's text, or the fallback, then the free text.
CVorxError::Lines PlainLines(CVorxError::Lines code_text, std::u16string_view fallback,
                             const std::u16string& text) {
  CVorxError::Lines lines;
  lines.push_back(code_text.empty() ? std::u16string(fallback) : code_text.front());
  if (!text.empty()) lines.push_back(text);
  return lines;
}

std::u16string Line(std::u16string text) {
  if (text.size() > kLineSize) text.resize(kLineSize);
  return text;
}

std::u16string CharactersOf(const auto& characters) {
  return {characters.begin(), characters.end()};
}

std::u16string ModeName(uint32_t mode) {
  return std::u16string(GetTrackModeName(static_cast<TRACKMODE>(mode)));
}

void DumpDiscAtOnce(std::vector<std::u16string>& lines, ByteView body) {
  const std::optional<image::DiscAtOnceSession> session =
      image::ParseDiscAtOnceSessionPart(chunk::kDaox, body);
  if (!session) return;
  lines.push_back(u"DAOI:");
  lines.push_back(Line(u" MediaCatalogNumber = '" + CharactersOf(session->catalog_number) + u"'"));
  lines.push_back(Line(FormatStringW(u" TocType = 0x%02X", session->toc_type)));
  lines.push_back(Line(FormatStringW(u" Finalized = %2d", session->finalized)));
  lines.push_back(Line(
      FormatStringW(u" First/Last Track = %2d / %2d", session->first_track, session->last_track)));
  int number = 1;
  for (const image::DiscAtOnceSession::Track& track : session->tracks) {
    lines.push_back(Line(FormatStringW(u" %2d: ISRC = '%s'", number++, CharactersOf(track.isrc))));
    lines.push_back(Line(FormatStringW(u"     Blocksize = %4d", track.block_size)));
    lines.push_back(Line(FormatStringW(u"     TrackMode = '%s'", ModeName(track.mode))));
    lines.push_back(Line(FormatStringW(u"     TrackConfig = 0x%02X", track.configuration)));
    lines.push_back(Line(
        FormatStringW(u"     First/Last Index = %2d / %2d", track.first_index, track.last_index)));
    lines.push_back(Line(FormatStringW(
        u"     Index0FilePos = %I64d, Index1FilePos = %I64d, NextTrackFilePos = %I64d",
        track.index0_position, track.index1_position, track.end_position)));
  }
}

int FromBcd(uint8_t digits) { return (digits >> 4) * 10 + (digits & 0x0F); }

void DumpCueSheet(std::vector<std::u16string>& lines, ByteView body) {
  lines.push_back(u"CUES:");
  const std::vector<image::CueEntry> entries = image::ParseCueEntries(chunk::kCuex, body);
  for (size_t i = 0; i < entries.size(); ++i) {
    const image::CueEntry& entry = entries[i];
    const uint8_t state = entry.recording_state;
    lines.push_back(Line(FormatStringW(
        u" %3d: Ctrl=0x%02X Trk=%3d (0x%02X) Index=%02d Start=%s RecDep=0x%02X%s%s%s",
        static_cast<int>(i), entry.control_adr, FromBcd(entry.track_bcd), entry.track_bcd,
        FromBcd(entry.index_bcd), FormatMsfAddress(static_cast<uint32_t>(entry.address)), state,
        (state & 0x04) ? u" [open track]" : u"", (state & 0x02) ? u" [in open ses]" : u"",
        (state & 0x01) ? u" [empty/reserved]" : u"")));
  }
}

void DumpTrackList(std::vector<std::u16string>& lines, ByteView body) {
  lines.push_back(u"TINF:");
  const std::vector<image::TrackEntry> entries = image::ParseTrackEntries(chunk::kTinf, body);
  for (size_t k = 0; k < entries.size(); ++k) {
    const image::TrackEntry& entry = entries[k];
    lines.push_back(Line(FormatStringW(
        u"%2d: Start=%s Length=%d DataMode=0x%04X TrackMode=%s", static_cast<int>(k + 1),
        FormatMsfAddress(static_cast<uint32_t>(entry.file_offset)),
        static_cast<uint32_t>(entry.length), entry.data_mode, ModeName(entry.track_mode))));
  }
}

}  // namespace

std::u16string FormatMsfAddress(uint32_t address) {
  constexpr uint32_t kBlocksPerMinute = 4500;
  constexpr uint32_t kBlocksPerSecond = 75;
  return FormatStringW(u"%02d:%02d.%02d (%9d)", address / kBlocksPerMinute,
                       address % kBlocksPerMinute / kBlocksPerSecond, address % kBlocksPerSecond,
                       address);
}

std::vector<std::u16string> DumpImageDescription(ByteView description) {
  std::optional<ByteView> cue_sheet;
  std::optional<ByteView> disc_at_once;
  std::optional<ByteView> track_list;
  std::optional<uint32_t> layer_break;
  std::optional<uint32_t> medium;
  for (uint64_t at = 0;;) {
    const std::optional<image::ChunkHeader> header = image::ParseChunkHeader(description.Sub(at));
    if (!header || header->size == 0) break;
    const uint64_t body_at = at + image::kChunkHeaderSize;
    if (!description.Contains(body_at, header->size)) break;
    const ByteView body = description.Sub(body_at, header->size);
    switch (header->id) {
      case chunk::kCuex: cue_sheet = body; break;
      case chunk::kDaox: disc_at_once = body; break;
      case chunk::kTinf: track_list = body; break;
      case chunk::kLbrk: layer_break = image::ParseWord(chunk::kLbrk, body); break;
      case chunk::kMtyp: medium = image::ParseWord(chunk::kMtyp, body); break;
      default: break;
    }
    at = body_at + header->size;
  }

  std::vector<std::u16string> lines;
  if (disc_at_once) DumpDiscAtOnce(lines, *disc_at_once);
  if (cue_sheet) DumpCueSheet(lines, *cue_sheet);
  if (track_list) DumpTrackList(lines, *track_list);
  if (layer_break) {
    constexpr uint32_t kBlocksPerMegabyte = 512;  // of 2048 bytes
    lines.push_back(
        Line(FormatStringW(u"LBRK: Last LBA on layer 0 =  %d / 0x%X / %dMB", *layer_break,
                           *layer_break, *layer_break / kBlocksPerMegabyte)));
  }
  if (medium) {
    lines.push_back(
        Line(FormatStringW(u"MTYP: Mediumtype =  %s (0x%X)",
                           GetTypeNameOfMedium(static_cast<DISC_MEDIA_TYPE>(*medium)), *medium)));
  }
  return lines;
}

CImgCompError::CImgCompError(std::u16string_view source_file, int32_t source_line, int32_t code,
                             std::u16string_view text)
    : CVorxError(source_file, source_line, code), text_(text) {
  ApplyRow(*this, kReadCodes);
}

CVorxError::Lines CImgCompError::Describe(DescriptionStyle style) const {
  return PlainLines(CVorxError::Describe(style), u"Unknown image compilation error", text_);
}

ErrorKind CImgCompError::GetErrorIcon() const {
  const CodeRow* row = FindRow(kReadCodes, GetError());
  return row ? row->icon : ErrorKind::None;
}

CImageGenError::CImageGenError(std::u16string_view source_file, int32_t source_line, int32_t code,
                               std::u16string_view text)
    : CVorxError(source_file, source_line, code), text_(text) {
  ApplyRow(*this, kGeneratorCodes);
}

CImageGenError::CImageGenError(std::u16string_view source_file, int32_t source_line, int32_t code,
                               std::u16string_view text, ByteView description, bool written_at_once,
                               std::u16string_view image_name)
    : CImageGenError(source_file, source_line, code, text) {
  description_.assign(description.begin(), description.end());
  written_at_once_ = written_at_once;
  description_lines_ = DumpImageDescription(description_);
  if (!image_name.empty()) {
    constexpr size_t kNameLineSize = 512;
    std::u16string line = FormatStringW(u"Image file name: <%s>", image_name);
    if (line.size() > kNameLineSize) line.resize(kNameLineSize);
    description_lines_.push_back(std::move(line));
  }
}

CVorxError::Lines CImageGenError::Describe(DescriptionStyle style) const {
  if (GetError() != kDescribed) {
    return PlainLines(CVorxError::Describe(style), u"Unknown Image Generator error", text_);
  }
  if (!style.detail || description_.empty()) return {};
  Lines lines{written_at_once_ ? u"Image was written as DAO." : u"Image was written as TAO."};
  lines.insert(lines.end(), description_lines_.begin(), description_lines_.end());
  return lines;
}

ErrorKind CImageGenError::GetErrorIcon() const {
  if (!description_.empty()) return ErrorKind::None;
  const CodeRow* row = FindRow(kGeneratorCodes, GetError());
  return row ? row->icon : ErrorKind::None;
}

}  // namespace vorx
