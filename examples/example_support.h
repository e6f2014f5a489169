// What the C++ examples share: text conversion, starting the library and opening a drive.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "vorx/vorx.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace example {

using Text = std::basic_string<VORX_WCHAR>;

// The examples keep their own text in UTF-8, and let std::filesystem convert it.
inline std::filesystem::path ToPath(const std::string& utf8) {
  return std::u8string(utf8.begin(), utf8.end());
}

inline std::string ToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

inline Text ToText(const std::filesystem::path& path) { return path.string<VORX_WCHAR>(); }

// Null for a name that is no text in the system's encoding, as some names on Linux are not UTF-8.
inline std::optional<Text> ToTextIfValid(const std::filesystem::path& path) {
  try {
    return ToText(path);
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

inline std::vector<std::string> GetArguments([[maybe_unused]] int count,
                                             [[maybe_unused]] char** values) {
#ifdef _WIN32
  // main() gets them in the system's code page, which cannot hold every name.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(ToUtf8(wide[i]));
  LocalFree(wide);
  return arguments;
#else
  return {values + 1, values + count};
#endif
}

template <auto Free>
struct Deleter {
  void operator()(auto* object) const { Free(object); }
};

// Owns what the library handed out, and gives it back to the function `Free`.
template <typename T, auto Free>
using Owned = std::unique_ptr<T, Deleter<Free>>;

template <typename T>
using Block = Owned<T, VorxFreeMem>;

// A command line that is not as the usage says; the text names the problem.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `what`, with the engine's latest error when there is one. Its lines that `what` already holds,
// such as the file's path, are left out.
inline std::runtime_error Failure(const std::string& what) {
  const Block<VORX_WCHAR> error(VorxGetLastError());
  std::string text = what;
  const std::string lines = error ? ToUtf8(error.get()) : "";
  for (size_t start = 0, end; start < lines.size(); start = end + 1) {
    end = std::min(lines.find('\n', start), lines.size());
    const std::string line = lines.substr(start, end - start);
    if (line.empty() || what.find(line) != std::string::npos) continue;
    text += (text == what ? ": " : "; ") + line;
  }
  return std::runtime_error(text);
}

// An example's command line: switches, options that take a value, and the operands among them.
class CommandLine {
 public:
  using Taker = std::function<void(const std::string&)>;

  void Switch(std::string name, bool& set) { switches_.emplace_back(std::move(name), &set); }

  // `take` gets the argument after the option's name; `needs` says what that is in an error.
  void Value(std::string name, Taker take, std::string needs = "a value") {
    values_.push_back({std::move(name), std::move(take), std::move(needs)});
  }
  void Value(std::string name, std::string& set) {
    Value(std::move(name), [&set](const std::string& value) { set = value; });
  }

  // The operands, in their order. Throws UsageError for an option that it does not know, or
  // whose value is missing.
  std::vector<std::string> Parse(const std::vector<std::string>& arguments) const {
    std::vector<std::string> operands;
    for (size_t i = 0; i < arguments.size(); ++i) {
      const std::string& argument = arguments[i];
      if (const auto found = std::ranges::find(switches_, argument, &SwitchOption::first);
          found != switches_.end()) {
        *found->second = true;
      } else if (const auto option = std::ranges::find(values_, argument, &ValueOption::name);
                 option != values_.end()) {
        if (i + 1 == arguments.size()) throw UsageError(argument + " needs " + option->needs);
        option->take(arguments[++i]);
      } else if (argument.starts_with("--")) {
        throw UsageError("unknown option " + argument);
      } else {
        operands.push_back(argument);
      }
    }
    return operands;
  }

 private:
  using SwitchOption = std::pair<std::string, bool*>;
  struct ValueOption {
    std::string name;
    Taker take;
    std::string needs;
  };

  std::vector<SwitchOption> switches_;
  std::vector<ValueOption> values_;
};

class Library {
 public:
  explicit Library(const VORX_SETTINGS& settings = {}) {
    if (VorxInit(&settings, nullptr) != VORX_INIT_OK)
      throw std::runtime_error("the engine did not start");
  }
  ~Library() { VorxDone(); }
  Library(const Library&) = delete;
};

inline bool IsDriveName(const std::string& name) {
  return name.size() == 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// Loads the tray when the drive can, and says why there is no disc to read when there is none.
inline void ExpectDisc(VORX_DEVICE_HANDLE device, const std::string& name) {
  if (VorxGetCurrentMediumType(device) != VORX_MEDIA_NONE) return;
  VorxEjectLoadCD(device, /*eject=*/0);
  if (VorxGetCurrentMediumType(device) != VORX_MEDIA_NONE) return;
  const bool tray_open = VorxIsDeviceReady(device) == VORX_DEVICE_NO_DISC_TRAY_OPEN;
  throw std::runtime_error(tray_open ? "the tray of " + name + " is open"
                                     : name + " holds no disc");
}

// The drive of that name ("E:"); for any other name, the image recorder.
inline VORX_DEVICE_HANDLE OpenDevice(const std::string& name) {
  const Block<VORX_DEVICE_LIST> list(VorxGetAvailableDrivesEx(VORX_MEDIA_NONE, 0));
  for (int32_t i = 0; list && i < list->count; ++i) {
    const VORX_DEVICE_INFO& drive = list->devices[i];
    const bool matches =
        IsDriveName(name) ? drive.drive_letter == std::tolower(name[0]) : i == list->count - 1;
    if (!matches) continue;
    if (VORX_DEVICE_HANDLE device = VorxOpenDevice(&drive)) return device;
    throw Failure("cannot open " + name);
  }
  throw std::runtime_error("there is no drive " + name);
}

}  // namespace example
