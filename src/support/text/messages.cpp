/*
 * Looks up texts by section and key in up to two XML files: the one in force and the English one.
 * Both sit in one static object behind one mutex, which the public functions that touch them take.
 * Setting a path only swaps in unread MessageFile objects; the first lookup in each parses it into
 * a map. Numbered texts take the same route, with the number written in decimal as the key, and
 * have their escapes resolved last.
 */
#include "support/text/messages.h"

#include <tinyxml.h>

#include <map>
#include <mutex>
#include <optional>

#include "platform/format.h"
#include "platform/module.h"
#include "platform/unicode.h"
#include "support/text/xml_file.h"

namespace vorx {
namespace {

class MessageFile {
 public:
  explicit MessageFile(std::u16string path) : path_(std::move(path)) {}

  const std::u16string& path() const { return path_; }

  // The pointer leads into the map, so it is good only until this object is replaced.
  // GetMessageText() copies the text while it still holds the lock.
  const std::u16string* Find(std::u16string_view section, std::u16string_view key) {
    if (!texts_) Load();
    const auto found = texts_->find({ToUtf8(section), ToUtf8(key)});
    return found == texts_->end() ? nullptr : &found->second;
  }

 private:
  void Load() {
    // The map exists before the file is read, so a file that fails to load counts as empty and is
    // not tried again at each lookup.
    texts_.emplace();
    TiXmlDocument document;
    if (!LoadXmlFile(path_, document)) return;
    const TiXmlHandle root = TiXmlHandle(&document).FirstChildElement("messages");
    for (const TiXmlElement* section = root.FirstChildElement("section").ToElement(); section;
         section = section->NextSiblingElement("section")) {
      if (const char* name = section->Attribute("name")) LoadSection(name, *section);
    }
  }

  void LoadSection(const char* name, const TiXmlElement& section) {
    for (const TiXmlElement* text = section.FirstChildElement("text"); text;
         text = text->NextSiblingElement("text")) {
      const char* key = text->Attribute("id");
      // The first of two texts with the same section and id wins. An element without text is left
      // out, so it counts as missing and the English text can answer.
      if (key && text->GetText()) texts_->try_emplace({name, key}, FromUtf8(text->GetText()));
    }
  }

  std::u16string path_;
  std::optional<std::map<std::pair<std::string, std::string>, std::u16string>> texts_;
};

struct MessageFiles {
  std::mutex mutex;
  // Must stay ahead of in_force, whose initializer reads its path.
  MessageFile english{platform::GetLibraryFolder() + std::u16string(kEnglishMessageFile)};
  MessageFile in_force{english.path()};
};

MessageFiles files;  // made at load, to outlast the application's exit handlers

std::u16string ResolveEscapes(std::u16string_view text) {
  std::u16string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\') {
      // A backslash takes the next character with it: "a\tb" becomes "ab", and a lone backslash at
      // the end vanishes.
      result += text[i];
    } else if (++i < text.size() && text[i] == u'n') {
      result += u'\n';
    }
  }
  return result;
}

}  // namespace

void SetMsgFileName(std::u16string_view path) {
  // Without a separator, find_last_of() gives npos and adding 1 wraps to 0, so the folder is empty
  // and the English path is relative.
  const std::u16string folder(path.substr(0, path.find_last_of(u"\\/") + 1));
  const std::lock_guard lock(files.mutex);
  files.in_force = MessageFile(std::u16string(path));
  files.english = MessageFile(folder + std::u16string(kEnglishMessageFile));
}

std::u16string GetMsgFileName() {
  const std::lock_guard lock(files.mutex);
  return files.in_force.path();
}

std::u16string GetMessageText(std::u16string_view section, std::u16string_view key,
                              bool translated) {
  const std::lock_guard lock(files.mutex);
  const bool is_foreign = translated && files.in_force.path() != files.english.path();
  const std::u16string* text = is_foreign ? files.in_force.Find(section, key) : nullptr;
  if (!text) text = files.english.Find(section, key);
  return text ? *text : std::u16string();
}

std::u16string LoadLocalizedText(int32_t number, std::u16string_view section, bool translated) {
  return ResolveEscapes(GetMessageText(section, FormatStringW(u"%d", number), translated));
}

}  // namespace vorx
