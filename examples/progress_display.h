// What the examples that write discs share: the end of a burn by Ctrl-C, and what the user sees of
// it: a bar on a terminal, the engine's phases, errors and warnings as lines on standard error,
// and questions where someone can answer.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "example_support.h"

namespace example {

// Ctrl-C, a kill, or a terminal that closed.
inline volatile std::sig_atomic_t interrupted = 0;

// A wait for a disc that nobody can change.
inline std::atomic<bool> given_up = false;

inline VORX_BOOL IsInterrupted(void*) { return interrupted || given_up; }

// The signals that end a program end the burn instead, which leaves the drive as it should.
inline void InterruptOnEndingSignals() {
  constexpr int kEndingSignals[] = {
      SIGINT,
      SIGTERM,
#ifdef SIGHUP
      SIGHUP,
#endif
  };
  for (const int signal : kEndingSignals) std::signal(signal, [](int) { interrupted = 1; });
}

class ProgressDisplay {
 public:
  VORX_PROGRESS Callbacks() {
    return {.on_percent = OnPercent,
            .is_aborted = IsInterrupted,
            .on_log_line = OnLogLine,
            .on_phase_text = OnPhaseText,
            .user_data = this};
  }

  void EndLine() {
    if (std::exchange(bar_shown_, false)) std::fputc('\n', stderr);
  }

  void Print(const std::string& text) {
    EndLine();
    std::fprintf(stderr, "%s\n", text.c_str());
  }

  // Prints why the engine waits for a disc; false, with nothing printed, for the short waits
  // while it reads one.
  bool ShowWaitReason(int32_t reason) {
    if (reason == VORX_WAIT_ACCESSING_DISC) return false;
    const Block<VORX_WCHAR> prompt(VorxGetLocalizedWaitCDTexts(reason));
    if (prompt) Print(ToUtf8(prompt.get()));
    return true;
  }

  // Whether a question can be answered: standard input and error are a terminal.
  bool CanAsk() const { return can_ask_; }

  // Yes for an answer that begins with 'y'; no at the end of the input.
  bool Ask(const std::string& question) {
    EndLine();
    std::fprintf(stderr, "%s [y/n] ", question.c_str());
    char answer[16] = "";
    if (!std::fgets(answer, sizeof answer, stdin)) return false;
    return std::tolower(static_cast<unsigned char>(answer[0])) == 'y';
  }

 private:
  static VORX_BOOL OnPercent(void* display, uint32_t percent) {
    auto& self = *static_cast<ProgressDisplay*>(display);
    if (self.on_terminal_) {
      const std::string bar(percent * kBarWidth / 100, '#');
      std::fprintf(stderr, "\r[%-*s] %3u%%", kBarWidth, bar.c_str(), percent);
      self.bar_shown_ = true;
    }
    return IsInterrupted(nullptr);
  }

  static void OnPhaseText(void* display, const VORX_WCHAR* text) {
    static_cast<ProgressDisplay*>(display)->Print(ToUtf8(text));
  }

  // The engine explains a failure in its log lines.
  static void OnLogLine(void* display, int32_t kind, const VORX_WCHAR* text) {
    if (kind == VORX_LOG_ERROR || kind == VORX_LOG_WARNING)
      static_cast<ProgressDisplay*>(display)->Print(ToUtf8(text));
  }

  static constexpr int kBarWidth = 50;
  const bool on_terminal_ = isatty(fileno(stderr));
  const bool can_ask_ = on_terminal_ && isatty(fileno(stdin));
  bool bar_shown_ = false;
};

// Tells why the engine waits for a disc; nobody is there to change it, so it gives up.
class GivingUpDisplay : public ProgressDisplay {
 public:
  static int32_t OnDialog(void* display, int32_t request, intptr_t data, intptr_t) {
    auto& self = *static_cast<GivingUpDisplay*>(display);
    if (request == VORX_DIALOG_WAIT_FOR_DISC && self.ShowWaitReason(static_cast<int32_t>(data)))
      given_up = true;
    return VORX_ANSWER_DEFAULT;
  }
};

// Throws for a burn that did not succeed; `job` names it in the text.
inline void ExpectDone(int32_t result, const std::string& job = "burn") {
  if (result == VORX_BURN_ABORTED) throw std::runtime_error("the " + job + " was aborted");
  if (result != VORX_BURN_OK)
    throw Failure("the " + job + " failed (" + std::to_string(result) + ")");
}

// Runs `burn`; when it fails, removes the image file `target` if the burn made it and wrote
// nothing into it. The image recorder makes its file at once, also for a burn that never begins.
template <typename Burn>
void RemoveEmptyNewImageOnFailure(const std::string& target, Burn burn) {
  const std::filesystem::path image = ToPath(target);
  std::error_code ignored;
  const bool is_new_image = !IsDriveName(target) && !std::filesystem::exists(image, ignored);
  try {
    burn();
  } catch (const std::exception&) {
    if (is_new_image && std::filesystem::file_size(image, ignored) == 0)
      std::filesystem::remove(image, ignored);
    throw;
  }
}

// The main() of an example that burns: its usage for --help or a wrong command line (then 2),
// and 1, with the reason, for a failure. Signals that would end the program end the burn.
template <typename Parse, typename Run>
int RunBurnExample(const char* name, const char* usage, int argc, char** argv, Parse parse,
                   Run run) {
  decltype(parse(std::vector<std::string>())) options;
  try {
    options = parse(GetArguments(argc, argv));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n%s", name, error.what(), usage);
    return 2;
  }
  if (options.help) {
    std::fputs(usage, stdout);
    return 0;
  }
  InterruptOnEndingSignals();
  try {
    run(options);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.what());
    return 1;
  }
}

}  // namespace example
