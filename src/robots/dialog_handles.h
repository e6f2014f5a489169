// The dialogs that robot drivers ask the global manager for.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "robots/gui_managers.h"

namespace vorx {

// Shown as request 25; its deletion queues request 26, which takes it down.
class APIRoboMoveCDDlg final : public CUserDialogHandle {
 public:
  APIRoboMoveCDDlg(int32_t number, APIGlobalRoboGuiManager& global)
      : number_(number), global_(global) {}
  ~APIRoboMoveCDDlg() override;

  void Wait() override {}
  int32_t GetResult() override { return kOpen; }
  int32_t number() const { return number_; }

 private:
  const int32_t number_;
  APIGlobalRoboGuiManager& global_;
};

// Shown as request 27; deleting it unshown withdraws it.
class APIRoboMessage final : public CUserDialogHandle {
 public:
  APIRoboMessage(std::u16string text, int32_t kind, APIGlobalRoboGuiManager& global)
      : text_(std::move(text)), kind_(kind), global_(global) {}
  ~APIRoboMessage() override;

  // Until the caller has answered.
  void Wait() override;
  int32_t GetResult() override;

  void Answer(int32_t result);
  const std::u16string& text() const { return text_; }
  int32_t kind() const { return kind_; }

 private:
  std::mutex mutex_;
  std::condition_variable answered_;
  int32_t state_ = kOpen;
  const std::u16string text_;
  const int32_t kind_;
  APIGlobalRoboGuiManager& global_;
};

}  // namespace vorx
