/*
 * Ties a recorder to a driver name, a transport and a label printer. The constructor and CopyFrom
 * take the same path: both ask GetSharedSerial for the transport by type, port number and
 * transport name, and both clone the printer. Clone makes an empty association and has CopyFrom
 * fill it. APIPrinterInterface is a printer that passes the request on to a callback.
 */
#include "robots/robo_association.h"

#include <new>

#include "platform/format.h"
#include "robots/transports/serial_registry.h"

namespace vorx {
namespace {

// Keeps null apart from empty: a null pointer gives no value, while "" gives an empty string.
std::optional<std::u16string> CopyText(const char16_t* text) {
  if (!text) return std::nullopt;
  return std::u16string(text);
}

}  // namespace

int32_t APIPrinterInterface::Print(int32_t /*job*/, IRoboCommNode* /*node*/) {
  if (!callback_) return 1;
  // The callback reports success as 0, so the comparison turns 0 into 1 and, say, 5 into 0.
  return callback_(user_data_) == 0;
}

IRoboPrinter* APIPrinterInterface::Clone() {
  return new (std::nothrow) APIPrinterInterface(callback_, user_data_);
}

CRoboAssociation::CRoboAssociation(TransportType type, int32_t port_number,
                                   const char16_t* driver_name, IRoboPrinter* printer, int32_t host,
                                   int32_t target, const char16_t* transport_name)
    : host_(host),
      target_(target),
      transport_(GetSharedSerial(type, port_number, transport_name)),
      printer_(printer ? printer->Clone() : nullptr),
      driver_name_(CopyText(driver_name)) {
  if (transport_name && *transport_name) transport_name_ = transport_name;
}

std::unique_ptr<RoboAssociationBase> CRoboAssociation::Clone() const {
  // The private default constructor is out of std::make_unique's reach, hence the plain new;
  // without memory for the object the caller gets null.
  std::unique_ptr<CRoboAssociation> copy(new (std::nothrow) CRoboAssociation);
  if (copy) copy->CopyFrom(*this);
  return copy;
}

void CRoboAssociation::CopyFrom(const CRoboAssociation& source) {
  const char16_t* name = source.transport_name_ ? source.transport_name_->c_str() : nullptr;
  // The new share is obtained before the assignment lets go of the old one.
  transport_ = source.transport_ ? GetSharedSerial(source.transport_->GetType(),
                                                   source.transport_->GetPortNumber(), name)
                                 : nullptr;
  printer_.reset(source.printer_ ? source.printer_->Clone() : nullptr);
  driver_name_ = source.driver_name_;
  transport_name_ = source.transport_name_;
  host_ = source.host_;
  target_ = source.target_;
  marked_ = source.marked_;
  attempt_limit_ = source.attempt_limit_;
}

// Host, target and the two flags stay. With host 2 and target 3, FormatStatus then gives
// "0,1,2,3:".
void CRoboAssociation::Clear() {
  driver_name_.reset();
  transport_.reset();
  printer_.reset();
  transport_name_.reset();
}

std::u16string CRoboAssociation::FormatStatus() const {
  constexpr int32_t kNoTransportPort = 1;
  constexpr size_t kLongest = 16383;  // the formatting buffer's characters
  const int32_t type = transport_ ? static_cast<int32_t>(transport_->GetType()) : 0;
  const int32_t port = transport_ ? transport_->GetPortNumber() : kNoTransportPort;
  const std::u16string text = FormatStringW(u"%i,%i,%i,%i:%s", type, port, host_, target_,
                                            std::u16string_view(driver_name_.value_or(u"")));
  return text.substr(0, kLongest);
}

CRoboAssociation* GetRoboAssociation(const CRecorderInfo& recorder) {
  // Null also when the recorder's association is of another class.
  return dynamic_cast<CRoboAssociation*>(recorder.GetRoboAssociation());
}

}  // namespace vorx
