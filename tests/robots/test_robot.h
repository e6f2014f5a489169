// A robot driver of the tests' own, and the list that makes it: no robot library comes with the
// engine.
#pragma once

#include "robots/driver_list.h"
#include "robots/gui_managers.h"

namespace vorx::test {

class TestRobotDriver : public CVorxRoboDriver {
 public:
  explicit TestRobotDriver(IRoboCommNode& node) : node(node) {}

  int32_t IsReady() override { return 1; }
  int32_t OnCopyDone() override { return 1; }
  int32_t OnCopyFailed() override { return 1; }

  IRoboCommNode& node;
};

class TestRobotList : public IRoboDriverList {
 public:
  int32_t GetCount() override { return 1; }
  std::optional<Entry> GetEntry(int32_t index) override {
    if (index != 0) return std::nullopt;
    return Entry{.name = u"TestRobot", .value = 1, .text = u"A robot of the tests"};
  }
  std::u16string GetDisplayText(const std::u16string&) override { return u"Test Robot"; }
  std::unique_ptr<CVorxRoboDriver> MakeDriver(const std::u16string&, IRoboCommNode& node,
                                              const std::u16string&) override {
    return std::make_unique<TestRobotDriver>(node);
  }
};

}  // namespace vorx::test
