// Writes a folder to a disc or to an image file.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "example_support.h"
#include "folder_listing.h"
#include "folder_track.h"
#include "progress_display.h"

namespace {

namespace fs = std::filesystem;
using namespace example;

constexpr char kUsage[] =
    "usage: burn_folder [OPTION]... FOLDER TARGET\n"
    "TARGET is an image file (NAME.iso, or NAME.vrn in the engine's own format) or a drive (E:).\n"
    "  --label TEXT          the disc's name; by default the folder's\n"
    "  --verify              read the disc back and compare it; an image is not verified\n"
    "  --multisession        leave the disc open, and add to the files that it has\n"
    "  --eject               eject the disc when it is done; by default it stays in the drive\n"
    "  --erase               erase a rewritable disc that is not empty without asking\n"
    "  --fs iso|udf|bridge   ISO 9660 with Joliet and Rock Ridge (the default), UDF, or both\n"
    "  --udf-revision 1.02|1.50|2.00|2.01|2.50|2.60\n"
    "  --udf-partition physical|virtual|sparable\n"
    "                        virtual and sparable choose UDF 1.50 unless a revision is given\n"
    "  --boot FILE           boot from this loader, without emulation\n"
    "  --dvd-video           FOLDER holds VIDEO_TS: check it and correct the addresses in its\n"
    "                        IFO files, on a DVD with ISO 9660 and UDF 1.02\n"
    "  --help                show this and end\n";

constexpr uint32_t kIsoFlags = VORX_ISO_ISO9660 | VORX_ISO_JOLIET | VORX_ISO_ROCK_RIDGE;

using Choices = std::map<std::string, uint32_t>;
const Choices kFileSystems = {
    {"iso", kIsoFlags}, {"udf", VORX_ISO_UDF}, {"bridge", kIsoFlags | VORX_ISO_UDF}};
const Choices kRevisions = {{"1.02", VORX_UDF_REVISION_102}, {"1.50", VORX_UDF_REVISION_150},
                            {"2.00", VORX_UDF_REVISION_200}, {"2.01", VORX_UDF_REVISION_201},
                            {"2.50", VORX_UDF_REVISION_250}, {"2.60", VORX_UDF_REVISION_260}};
const Choices kPartitions = {{"physical", VORX_UDF_PARTITION_PHYSICAL},
                             {"virtual", VORX_UDF_PARTITION_VIRTUAL},
                             {"sparable", VORX_UDF_PARTITION_SPARABLE}};

struct Options {
  std::string folder;
  std::string target;
  std::string label;
  std::string boot_file;
  bool verify = false;
  bool multisession = false;
  bool eject = false;
  bool erase = false;
  bool help = false;
  bool dvd_video = false;
  uint32_t file_system = kIsoFlags;
  uint32_t udf_revision = VORX_UDF_REVISION_AUTOMATIC;
  uint32_t udf_partition = VORX_UDF_PARTITION_AUTOMATIC;
};

// "1.02 to 2.60".
std::string Range(const Choices& choices) {
  return choices.begin()->first + " to " + choices.rbegin()->first;
}

// "bridge, iso or udf".
std::string Alternatives(const Choices& choices) {
  std::string text;
  for (auto it = choices.begin(); it != choices.end(); ++it) {
    text += it == choices.begin() ? "" : std::next(it) == choices.end() ? " or " : ", ";
    text += it->first;
  }
  return text;
}

uint32_t Choose(const Choices& choices, const std::string& option, const std::string& value,
                const std::string& allowed) {
  const auto found = choices.find(value);
  if (found == choices.end()) throw UsageError(option + " takes " + allowed);
  return found->second;
}

bool HasOwnPartitionMap(uint32_t partition) {
  return partition == VORX_UDF_PARTITION_VIRTUAL || partition == VORX_UDF_PARTITION_SPARABLE;
}

// Throws UsageError for a command line that is not as kUsage says.
Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  CommandLine line;
  line.Switch("--help", options.help);
  line.Switch("--verify", options.verify);
  line.Switch("--multisession", options.multisession);
  line.Switch("--eject", options.eject);
  line.Switch("--erase", options.erase);
  line.Switch("--dvd-video", options.dvd_video);
  line.Value("--label", options.label);
  line.Value("--boot", options.boot_file);
  line.Value("--fs", [&](const std::string& value) {
    options.file_system = Choose(kFileSystems, "--fs", value, Alternatives(kFileSystems));
  });
  line.Value("--udf-revision", [&](const std::string& value) {
    options.udf_revision = Choose(kRevisions, "--udf-revision", value, Range(kRevisions));
  });
  line.Value("--udf-partition", [&](const std::string& value) {
    options.udf_partition =
        Choose(kPartitions, "--udf-partition", value, Alternatives(kPartitions));
  });
  const std::vector<std::string> operands = line.Parse(arguments);
  if (options.help) return options;
  if (operands.size() != 2) throw UsageError("it takes a folder and a target");
  options.folder = operands[0];
  options.target = operands[1];
  if (options.multisession && !IsDriveName(options.target))
    throw UsageError("--multisession needs a drive");
  if (options.dvd_video) {
    // The engine's settings for DVD-Video: the bridge of ISO 9660 and UDF 1.02.
    options.file_system = VORX_ISO_ISO9660 | VORX_ISO_JOLIET | VORX_ISO_UDF | VORX_ISO_DVD_VIDEO;
    options.udf_revision = VORX_UDF_REVISION_AUTOMATIC;
    options.udf_partition = VORX_UDF_PARTITION_AUTOMATIC;
  }
  // Such a partition came with UDF 1.50.
  if (HasOwnPartitionMap(options.udf_partition) &&
      options.udf_revision == VORX_UDF_REVISION_AUTOMATIC)
    options.udf_revision = VORX_UDF_REVISION_150;
  return options;
}

using Items = Owned<ISO_ITEM_RECORD, VorxFreeIsoItemTree>;
using Session = Owned<CAPISessionVolumeInfo, VorxFreeCDStamp>;

// The entries of a folder and of all below it, over those of an earlier session. Links are
// followed.
class ItemTree {
 public:
  ItemTree() = default;
  ItemTree(const ItemTree&) = delete;
  ~ItemTree() { VorxFreeIsoItemTree(imported_); }

  // Once Add() is done.
  const NodeTree& nodes() const { return *nodes_; }

  // Begins with what the disc's last session holds. Null for a blank disc.
  Session Import(VORX_DEVICE_HANDLE device, bool udf) {
    const int32_t tracks = VorxGetNumTracks(device);
    if (tracks < 0) throw std::runtime_error("the drive has no disc that can be read");
    CAPISessionVolumeInfo* session = nullptr;
    if (tracks != 0) {
      imported_ = VorxImportIsoTrackEx(device, tracks - 1, &session, udf ? VORX_IMPORT_UDF : 0);
      if (!session)
        throw Failure(std::string("the disc's last session cannot be read as ") +
                      (udf ? "UDF" : "ISO 9660"));
    }
    return Session(session);
  }

  // `image` is left out, should it lie in the folder.
  void Add(const fs::path& folder, const fs::path& image) {
    image_ = image;
    image_name_ = image.filename().native();
    const fs::path top = fs::absolute(folder);
    nodes_.emplace(top.native());
    AddFolder(top, NodeTree::kRoot, std::exchange(imported_, nullptr), IsText(top.native()));
    nodes_->Finish();
  }

 private:
  using ItemsByName = std::multimap<Text, Items>;

  static ItemsByName TakeApart(ISO_ITEM_RECORD* chain) {
    ItemsByName items;
    while (ISO_ITEM_RECORD* item = chain) {
      chain = std::exchange(item->nextSibling, nullptr);
      items.emplace(item->nameWide, Items(item));
    }
    return items;
  }

  static Items TakeNamesake(ItemsByName& items, FolderNode::Name name) {
    const std::optional<Text> text = items.empty() ? std::nullopt : ToTextIfValid(fs::path(name));
    auto found = text ? items.extract(*text) : ItemsByName::node_type();
    return found ? std::move(found.mapped()) : nullptr;
  }

  // A new entry replaces the imported one of its name, but a folder keeps what that one holds.
  // Below a folder whose path is no text no path is.
  void AddFolder(const fs::path& folder, NodeTree::Index parent, ISO_ITEM_RECORD* imported_chain,
                 bool is_text) {
    ItemsByName imported = TakeApart(imported_chain);
    walked_.push_back(IdentifyFolder(folder));
    ListFolderByName(folder, [&](const NamedEntry& entry) {
      if (interrupted) throw std::runtime_error("interrupted");
      const auto path = [&] { return folder / entry.name; };
      if (!entry.is_folder && !entry.is_file) {
        std::fprintf(stderr, "Left out, as it is no file: %s\n", ToUtf8(path()).c_str());
      } else if (entry.is_folder && IsWalked(path())) {
        std::fprintf(stderr, "Left out, as it leads back to a folder that holds it: %s\n",
                     ToUtf8(path()).c_str());
      } else if (!IsImage(folder, entry.name)) {
        const NodeTree::Index node =
            nodes_->Add(parent, entry.name, entry.is_folder, entry.folder_time);
        const bool is_text_entry = is_text && IsText(entry.name);
        if (!is_text_entry) nodes_->SetRecord(KeepRecordOf(path(), entry));
        const Items old = TakeNamesake(imported, entry.name);
        ISO_ITEM_RECORD* held =
            old && entry.is_folder ? std::exchange(old->firstChild, nullptr) : nullptr;
        if (entry.is_folder) AddFolder(path(), node, held, is_text_entry);
      }
    });
    walked_.pop_back();
    for (auto& [name, item] : imported) {
      nodes_->Add(parent, {}, item->isDirectory, 0);
      nodes_->SetRecord(kept_.emplace_back(std::move(item)).get());
    }
  }

  // A path that is no text is handed over in a record of its own, which the engine reads.
  ISO_ITEM_RECORD* KeepRecordOf(const fs::path& path, const NamedEntry& entry) {
    Items item(VorxCreateIsoItem());
    if (!item) throw std::bad_alloc();
    DescribeEntry(*item, path.native(), entry.is_folder, entry.folder_time, texts_.emplace_back());
    return kept_.emplace_back(std::move(item)).get();
  }

  // Whether the folder is one of those that are being listed, which would never end.
  bool IsWalked(const fs::path& folder) const {
    const std::optional<FolderId> id = IdentifyFolder(folder);
    return id && std::ranges::find(walked_, id) != walked_.end();
  }

  // The name is compared first, as it is cheap.
  bool IsImage(const fs::path& folder, FolderNode::Name name) const {
    std::error_code missing;
    return name == image_name_ && fs::equivalent(folder / name, image_, missing);
  }

  ISO_ITEM_RECORD* imported_ = nullptr;  // until it is merged with the folder
  std::optional<NodeTree> nodes_;
  std::vector<Items> kept_;        // the records that the nodes hold
  std::deque<RecordTexts> texts_;  // what those point to
  fs::path image_;
  fs::path::string_type image_name_;
  std::vector<std::optional<FolderId>> walked_;  // from the top folder to the one being listed
};

using Track = Owned<CVorxIsoTrack, VorxFreeIsoTrack>;

// The disc's name need not be exact: what is no text becomes '_'.
Text ToLabel(const fs::path& name) {
  if (std::optional<Text> text = ToTextIfValid(name)) return *text;
  std::string bytes = name.string();
  std::ranges::replace_if(
      bytes, [](char c) { return c & 0x80; }, '_');
  return ToText(bytes);
}

std::unique_ptr<FolderTrack> MakeTrack(const ItemTree& items, const Options& options) {
  const fs::path label = options.label.empty() ? fs::canonical(ToPath(options.folder)).filename()
                                               : ToPath(options.label);
  const uint32_t flags = options.file_system | (options.multisession ? 0 : VORX_ISO_SINGLE_SESSION);
  Track settings(VorxCreateIsoTrackEx(nullptr, ToLabel(label).c_str(), flags));
  if (!settings) throw Failure("cannot make the track");
  VorxSetDesiredUDFRevision(settings.get(), options.udf_revision);
  VorxSetDesiredUDFPartitionType(settings.get(), options.udf_partition);
  if (!options.boot_file.empty()) {
    constexpr uint16_t kLoadedSectors = 4;  // one block of the disc; the loader reads its own rest
    constexpr uint16_t kLoadSegment = 0x7C0;
    VorxIsoTrackSetBootOptions(settings.get(), VORX_BOOT_NO_EMULATION, VORX_BOOT_PLATFORM_X86,
                               Text().c_str(), ToText(ToPath(options.boot_file)).c_str(),
                               kLoadedSectors, kLoadSegment);
  }
  return std::make_unique<FolderTrack>(std::move(settings), items.nodes(), flags);
}

// What the user sees of a burn. Only on a terminal is there a bar, and only there is the user
// asked.
class Display : public ProgressDisplay {
 public:
  explicit Display(const Options& options) : erase_(options.erase) {}

  static int32_t OnDialog(void* display, int32_t request, intptr_t data, intptr_t) {
    auto& self = *static_cast<Display*>(display);
    switch (request) {
      case VORX_DIALOG_WAIT_FOR_DISC: return self.ShowWait(static_cast<int32_t>(data));
      case VORX_DIALOG_MESSAGE_BOX:
        return self.ShowMessage(*reinterpret_cast<const VORX_MESSAGE_BOX*>(data));
      case VORX_DIALOG_NON_EMPTY_REWRITABLE:
        return self.OfferErasing(reinterpret_cast<VORX_DEVICE_HANDLE>(data));
      default: return VORX_ANSWER_DEFAULT;
    }
  }

 private:
  // Shows why the engine waits. Without a terminal nobody will change the disc, so it gives up.
  int32_t ShowWait(int32_t reason) {
    if (ShowWaitReason(reason) && !CanAsk()) given_up = true;
    return VORX_ANSWER_DEFAULT;
  }

  // A question whether to go on is asked on a terminal; elsewhere the burn goes on.
  int32_t ShowMessage(const VORX_MESSAGE_BOX& box) {
    const std::string text = ToUtf8(box.text);
    if (box.kind != VORX_MESSAGE_GO_ON) {
      Print(text);
      return VORX_ANSWER_DEFAULT;
    }
    if (!CanAsk()) {
      Print("Note: " + text + " Yes, as there is nobody to ask.");
      return VORX_BUTTON_GO_ON;
    }
    return Ask(text) ? VORX_BUTTON_GO_ON : VORX_BUTTON_CANCEL;
  }

  // The engine goes on with a disc that was erased here, and gives up when the answer is no.
  int32_t OfferErasing(VORX_DEVICE_HANDLE device) {
    constexpr char kQuestion[] = "The rewritable disc is not empty. Erase it?";
    if (!erase_ && !(CanAsk() && Ask(kQuestion))) {
      Print(std::string("The rewritable disc is not empty; --erase would erase it."));
      return VORX_ANSWER_NO;
    }
    Print("Erasing the disc");
    constexpr uint32_t kFastest = 0;
    if (VorxEraseDisc(device, VORX_ERASE_QUICKLY, 0, kFastest) != VORX_DEVICE_OK) {
      Print(Failure("The disc cannot be erased").what());
      return VORX_ANSWER_NO;
    }
    given_up = false;  // the disc that was waited for is in the drive now
    return VORX_ANSWER_CONTINUE;
  }

  const bool erase_;
};

// The media to burn to. An image is made for the largest, so that anything fits.
VORX_MEDIA_TYPE PrepareTarget(VORX_DEVICE_HANDLE device, const std::string& target,
                              bool dvd_video) {
  if (IsDriveName(target)) {
    ExpectDisc(device, target);
    return VorxGetCurrentMediumType(device);
  }
  const std::optional<Text> name = ToTextIfValid(ToPath(target));
  if (!name) throw std::runtime_error("the name " + target + " is not UTF-8");
  const VORX_MEDIA_TYPE media = dvd_video ? VORX_MEDIA_DVD_P_R : VORX_MEDIA_BD;
  if (VorxInitImageRecorder(device, name->c_str(), 0, media) != 0) {
    throw Failure("cannot write " + target);
  }
  return media;
}

void Burn(const Options& options) {
  Display display(options);
  const Library library({.idle = {IsInterrupted}, .dialog = {Display::OnDialog, &display}});
  const VORX_DEVICE_HANDLE device = OpenDevice(options.target);
  const bool to_drive = IsDriveName(options.target);
  if (to_drive && options.multisession) ExpectDisc(device, options.target);

  ItemTree items;
  const Session session =
      options.multisession ? items.Import(device, options.file_system & VORX_ISO_UDF) : nullptr;
  items.Add(ToPath(options.folder), ToPath(options.target));
  const std::unique_ptr<FolderTrack> track = MakeTrack(items, options);

  const VORX_WRITE_DISC disc = {.iso_track = track.get(),
                                .imported_session = session.get(),
                                .media = PrepareTarget(device, options.target, options.dvd_video)};
  if (options.verify && !to_drive) display.Print("Note: an image is not verified.");
  const uint32_t flags = VORX_BURN_WRITE | VORX_BURN_UNDERRUN_PROTECTION |
                         VORX_BURN_ASK_ABOUT_REWRITABLE | (options.eject ? 0 : VORX_BURN_NO_EJECT) |
                         (options.verify ? VORX_BURN_VERIFY : 0) |
                         (options.multisession ? VORX_BURN_KEEP_DISC_OPEN : 0);
  VORX_PROGRESS progress = display.Callbacks();
  const int32_t result = VorxBurn(device, VORX_FORMAT_ISO_AUDIO, &disc, flags, 0, &progress);
  display.EndLine();
  ExpectDone(result);
  display.Print("burn_folder: " + options.target + " is written");
}

// A burn that fails or is told to end removes what it wrote of a new image.
void BurnAndClearUp(const Options& options) {
  RemoveEmptyNewImageOnFailure(options.target, [&] { Burn(options); });
}

}  // namespace

int main(int argc, char** argv) {
  return RunBurnExample("burn_folder", kUsage, argc, argv, ParseOptions, BurnAndClearUp);
}
