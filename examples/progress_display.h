// What the user sees of a burn in the examples that write discs: a bar on a terminal, the engine's
// phases, errors and warnings as lines on standard error, and questions where someone can answer.
#pragma once

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>

#include "example_support.h"

namespace example {

class ProgressDisplay {
 public:
  using AbortTest = VORX_BOOL (*)(void*);

  // `is_aborted` is asked with each percent, and by the engine between its steps.
  explicit ProgressDisplay(AbortTest is_aborted) : is_aborted_(is_aborted) {}

  VORX_PROGRESS Callbacks() {
    return {.on_percent = OnPercent,
            .is_aborted = is_aborted_,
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
    return self.is_aborted_(nullptr);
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
  const AbortTest is_aborted_;
  const bool on_terminal_ = isatty(fileno(stderr));
  const bool can_ask_ = on_terminal_ && isatty(fileno(stdin));
  bool bar_shown_ = false;
};

}  // namespace example
