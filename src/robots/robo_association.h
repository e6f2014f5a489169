// A recorder's tie to its robot: which driver serves it, over which transport, with which label
// printer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/devices/recorder_info.h"
#include "robots/robot_driver.h"
#include "robots/transports/serial.h"
#include "vorx/robots.h"

namespace vorx {

// Prints through the caller's label callback.
class APIPrinterInterface final : public IRoboPrinter {
 public:
  APIPrinterInterface(VORX_ROBO_LABEL_CALLBACK callback, void* user_data)
      : callback_(callback), user_data_(user_data) {}

  // 1 when the callback answered 0, or when there is none.
  int32_t Print(int32_t job, IRoboCommNode* node) override;
  int32_t IsReady() override { return 1; }
  IRoboPrinter* Clone() override;

 private:
  const VORX_ROBO_LABEL_CALLBACK callback_;
  void* const user_data_;
};

class CRoboAssociation final : public RoboAssociationBase {
 public:
  static constexpr int32_t kDefaultAttemptLimit = 5;

  // The transport is a share of the port registry's for (type, port, transport name); an empty
  // name counts as none. The printer, when given, is cloned.
  CRoboAssociation(TransportType type, int32_t port_number, const char16_t* driver_name,
                   IRoboPrinter* printer, int32_t host, int32_t target,
                   const char16_t* transport_name);
  CRoboAssociation(const CRoboAssociation&) = delete;
  CRoboAssociation& operator=(const CRoboAssociation&) = delete;

  std::unique_ptr<RoboAssociationBase> Clone() const override;
  // Another share of the source's transport, a clone of its printer, copies of its texts.
  void CopyFrom(const CRoboAssociation& source);
  void Clear();
  // "type,port,host,target:driver"; type 0 and port 1 without a transport.
  std::u16string FormatStatus() const;

  int32_t SetFlag0(int32_t value) { return marked_ = value; }
  int32_t SetFlag1(int32_t value) { return attempt_limit_ = value; }
  // Whether the recorder takes part in the robot's job.
  int32_t marked() const { return marked_; }
  // How many discs the robot may bring in one wait; 0 for no limit.
  int32_t attempt_limit() const { return attempt_limit_; }

  CSerial* transport() const { return transport_.get(); }
  IRoboPrinter* printer() const { return printer_.get(); }
  const std::optional<std::u16string>& driver_name() const { return driver_name_; }
  int32_t host() const { return host_; }
  int32_t target() const { return target_; }

 private:
  CRoboAssociation() = default;

  int32_t host_ = 0;
  int32_t target_ = 0;
  std::unique_ptr<CSerial> transport_;
  std::unique_ptr<IRoboPrinter> printer_;
  std::optional<std::u16string> driver_name_;
  int32_t attempt_limit_ = kDefaultAttemptLimit;
  int32_t marked_ = 0;
  std::optional<std::u16string> transport_name_;
};

// The recorder's association, or null.
CRoboAssociation* GetRoboAssociation(const CRecorderInfo& recorder);

}  // namespace vorx
