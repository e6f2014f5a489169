/*
 * Tests how system events reach the library: messages to listeners, questions and reports about
 * single drives, volume and device node events, power events, and the lock-out of packet writers.
 * Events are either sent straight to the receiver or caused by plugging the simulated drive, and
 * mailboxes collect what arrives. The system version and the packet writer's driver are passed in,
 * so that old systems can be tried on any machine.
 */
#include "core/pnp/plug_and_play.h"

#include "core/api/vorx_api.h"
#include "core/locking/pakt_disabler.h"
#include "core/locking/power_window.h"
#include "platform/format.h"
#include "tests/devices/device_fixture.h"

namespace vorx::test {
namespace {

using enum platform::DeviceEvent;
using platform::DeviceType;
using platform::PowerEvent;
using Kind = CSCSINotificationMessage::Kind;

// The fields are major version, minor version and whether the system is of the NT line. The last
// one is needed, since 98 and NT 4.0 share the major version 4.
const WindowsVersion kWindows98 = {4, 10, false};
const WindowsVersion kWindowsNt4 = {4, 0, true};
const WindowsVersion kWindowsXp = {5, 1, true};
const WindowsVersion kWindowsVista = {6, 0, true};

struct Listener : IDeviceChangeHandler, Mailbox<CSCSINotificationMessage> {
  void OnDeviceChange(const CSCSINotificationMessage& message) override {
    // Stored before throwing, so a message counts as delivered even when its listener fails.
    Put(message);
    if (throws) throw std::bad_alloc();
  }
  bool throws = false;
};

struct DriveSink : IPnPCdRomNotification2k, Mailbox<std::string> {
  void OnDriveArrived(int number) override { Put(FormatStringA("arrived %d", number)); }
  void OnDriveRemoved(int number) override { Put(FormatStringA("removed %d", number)); }
  bool OnQueryRemoveDrive(int number) override {
    // Notes the question first and then answers with `allows`, so refused removals are recorded
    // too.
    return Put(FormatStringA("asked %d", number)), allows;
  }
  bool allows = true;
};

TEST(DeviceChangeManager, AListenersFailureEndsNoLaterDelivery) {
  Listener listener;
  listener.throws = true;
  auto manager = CDeviceChangeManager::Create();
  manager->AddListener(listener);
  for (int32_t i = 0; i < 3; ++i) manager->Post({Kind::MediumArrived, {1, i}});
  // Destroyed before the messages are checked: what was posted must reach the listener even so, in
  // order, although it throws at each one.
  manager.reset();
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(listener.Take().address.target, i);
}

TEST(CdRomManager, FollowsARemovalThatIsRefusedFailsAndThenGoesAhead) {
  SimulatedDrive drive;
  DriveSink sink;
  const auto receiver = PnPNotificationReceiver::Create();
  ASSERT_NE(receiver, nullptr);
  const auto send = [&](platform::DeviceEvent event) {
    return receiver->OnDeviceChange(
        {.event = event, .type = DeviceType::Handle, .handle = platform::WatchedDrive(0).handle()});
  };
  // Optional, so that the manager can be destroyed below while the receiver it is attached to
  // lives on.
  std::optional<PnPCdRomManager2k> manager(*receiver);
  EXPECT_TRUE(manager->SetSink(&sink));
  // There is room for one sink; a second attempt is refused even with the same one.
  EXPECT_FALSE(manager->SetSink(&sink));

  // The sink's answer must come back as the system's answer. In both cases the removal then fails,
  // after which the drive must still be watched, or the next question would not reach the sink.
  for (const bool allows : {false, true}) {
    sink.allows = allows;
    EXPECT_EQ(send(QueryRemove), allows);
    EXPECT_EQ(sink.Take(), "asked 0");
    send(QueryRemoveFailed);
  }
  // This time the removal goes through: question, pending, and then the drive is really gone.
  // Plugging it in again must be reported under the same number.
  send(QueryRemove);
  send(RemovePending);
  drive.Unplug();
  EXPECT_EQ(sink.Take(), "asked 0");
  EXPECT_EQ(sink.Take(), "removed 0");
  drive.Plug();
  EXPECT_EQ(sink.Take(), "arrived 0");

  // The answer to a query may come when the one who was asked is gone.
  send(QueryRemove);
  manager.reset();
  // With the manager gone nobody is left to object, and the event must still be answered with
  // true.
  EXPECT_TRUE(send(RemovePending));
}

TEST_F(DeviceTest, VolumeEventsNameOpticalDrivesOnlyAndKeepLocks) {
  Listener listener;
  CVorxPnP pnp(GetVorxAPI());
  pnp.GetDeviceChangeManager()->AddListener(listener);
  const auto send = [&](platform::DeviceEvent event, uint16_t flags) {
    // Bits 2, 4 and 5, counted from A as 0. Only E is a simulated drive here, so the arrival of a
    // medium must give one message, for target 0, and none for C or F.
    constexpr uint32_t kDrivesCEAndF = 0b110100;
    pnp.GetReceiver()->OnDeviceChange({.event = event,
                                       .type = DeviceType::Volume,
                                       .unit_mask = kDrivesCEAndF,
                                       .volume_flags = flags});
  };
  SetOption(VORX_DEVICE_OPTION_DRIVE_LOCK, 1);
  send(Arrival, platform::volume_flag::kMedium);
  send(Arrival, platform::volume_flag::kNetwork);
  send(RemoveComplete, 0);
  send(RemoveComplete, platform::volume_flag::kMedium);

  EXPECT_EQ(listener.Take(), CSCSINotificationMessage(Kind::MediumArrived, {1, 0}));
  // Four events were sent and three messages are expected in this order, so one of the network
  // arrival and the removal without flags passes without a message.
  EXPECT_EQ(listener.Take().kind, Kind::VolumesChanged);
  EXPECT_EQ(listener.Take().kind, Kind::MediumRemoved);
  // The caller's lock must survive media that come and go.
  EXPECT_EQ(GetOption(VORX_DEVICE_OPTION_DRIVE_LOCK), 1);
}

TEST_F(DeviceTest, SystemsBefore2000ReportDiscsButNoDrives) {
  // Would refuse every removal, so it shows whether it was the one asked.
  struct : IPnPDevNodeChanged {
    bool OnDeviceNode(platform::DeviceEvent, uint32_t) override { return false; }
  } refuser;
  for (const WindowsVersion& system : {kWindows98, kWindowsNt4}) {
    SCOPED_TRACE(system.is_nt ? "NT 4" : "98");
    Listener listener;
    CVorxPnP pnp(GetVorxAPI(), system);
    pnp.GetDeviceChangeManager()->AddListener(listener);
    // Only Windows 98 has a sink for device nodes, and it refuses no removal.
    const bool has_node_sink = !pnp.GetReceiver()->SetDevNodeSink(&refuser);
    EXPECT_EQ(has_node_sink, !system.is_nt);
    // On NT 4 the refuser was accepted and must be taken off again, or it would turn down the
    // removal asked about next.
    if (!has_node_sink) pnp.GetReceiver()->SetDevNodeSink(nullptr);
    EXPECT_TRUE(pnp.GetReceiver()->OnDeviceChange({QueryRemove, DeviceType::Node}));

    drive_.Unplug();
    drive_.Plug();
    const RemovedDisc disc = drive_.TakeOut();
    // Unplugging and plugging give two general messages that name no drive, while taking the disc
    // out is reported as such.
    for (const Kind kind : {Kind::VolumesChanged, Kind::VolumesChanged, Kind::MediumRemoved}) {
      EXPECT_EQ(listener.Take().kind, kind);
    }
    // The same disc goes back in, which also leaves the drive for the next round as it was for
    // this one.
    drive_.Insert(disc);
    EXPECT_EQ(listener.Take().kind, Kind::MediumArrived);
    EXPECT_TRUE(listener.IsEmpty());
  }
}

TEST(PowerWindow, RefusesOnlySleepWhileBurningAndExplainsItselfFromVistaOn) {
  // Collects what the handler shows in one string: a caption replaces the text, and a reason is
  // added behind a bar. A reason without a caption, or in the wrong order, would therefore be
  // visible.
  struct : platform::CWindowOfAThread {
    using Answer = std::unique_ptr<platform::Registration>;
    Answer WatchInterfaceClass(const platform::Guid&) override { return nullptr; }
    Answer WatchHandle(uintptr_t) override { return nullptr; }
    void SetCaption(const std::u16string& text) override { shown = ToUtf8(text); }
    void SetShutdownBlockReason(const std::u16string& text) override {
      shown += "|" + ToUtf8(text);
    }
    std::string shown;
  } window;
  bool burning = true;
  // The handler asks the function at each event, so changing `burning` below takes effect at once.
  CAPMWindow handler([&] { return burning; }, kWindowsXp);
  EXPECT_FALSE(handler.OnPowerBroadcast(PowerEvent::QuerySuspend, 0));
  // A suspend that is already happening is no question any more, so it is accepted even during the
  // burn.
  EXPECT_TRUE(handler.OnPowerBroadcast(PowerEvent::Suspend, 0));
  burning = false;
  EXPECT_TRUE(handler.OnPowerBroadcast(PowerEvent::QuerySuspend, 0));

  handler.OnStart(window);
  // No bar in the text: on XP the caption is all that is set. From Vista on, a reason for blocking
  // the shutdown follows a different caption.
  EXPECT_EQ(window.shown, "Vorx Burnprocess");
  CAPMWindow({}, kWindowsVista).OnStart(window);
  EXPECT_TRUE(window.shown.starts_with("Vorx is recording a disc|A disc")) << window.shown;
}

// A machine with drives F:, E: and one without a letter, whose packet writer keeps F:.
PacketWriterHost FakeHost(bool is_nt, std::u16string installed, std::string& log) {
  // Writes each call to the log as its code and its input bytes in hexadecimal, and "closed" when
  // it is destroyed, so that the log shows both the order of the calls and the end of the
  // connection.
  struct Driver : platform::SystemDriver {
    explicit Driver(std::string& calls) : log(calls) {}
    ~Driver() override { log += "closed"; }
    bool Control(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) override {
      log += FormatStringA("%X:", code);
      for (const uint8_t byte : in) log += FormatStringA("%02X", byte);
      log += ' ';
      // The second byte of the answer decides: E, sent as 4, gets 0xAB and F gets 0, which counts
      // as a refusal.
      if (!out.empty()) out[1] = in[0] == 'E' - 'A' ? 0xAB : 0;
      return true;
    }
    std::string& log;
  };
  return {is_nt,
          [=, &log](const std::u16string& name, platform::DriverKind kind) {
            // The name must match the installed one, and a name ending in .VXD must be opened as a
            // dynamic driver, any other name not as one.
            const bool found = name == installed &&
                               name.ends_with(u".VXD") == (kind == platform::DriverKind::Dynamic);
            return found ? std::make_unique<Driver>(log) : nullptr;
          },
          [] {
            return std::vector<platform::OpticalDrive>{{0, 'F'}, {1, 'E'}, {2, 0}};
          }};
}

TEST(PacketWriterLockOut, GivesBackWhatItTookAndASecondOneNothing) {
  for (const bool is_nt : {true, false}) {
    std::string log;
    const auto host = FakeHost(is_nt, is_nt ? uR"(\\.\BSUDF)" : uR"(\\.\BsUDF.VXD)", log);
    {
      const CPaktDisabler first(host);
      EXPECT_TRUE(first.WasRefused());
      // While the first one is alive, a second takes nothing, so it is refused nothing and leaves
      // no trace in the log.
      EXPECT_FALSE(CPaktDisabler(host).WasRefused());
    }
    // E and F are asked in the order of their letters, 4 and 5, and not in that of the list; the
    // drive without a letter is left out. At the end E alone is given back, with the byte 0xAB
    // from its answer, and then the driver is closed.
    EXPECT_EQ(log, "100D:04 100D:05 100E:0400AB0000 closed");

    log.clear();
    {
      // These drivers are opened and closed again, but get no control call.
      const CPaktDisabler idle(
          FakeHost(is_nt, is_nt ? uR"(\\.\PaktFsComm)" : uR"(\\.\Paktfs)", log));
    }
    EXPECT_EQ(log, "closed");
  }
  // Uses the real machine instead of the made-up one, where nothing may be refused.
  EXPECT_FALSE(CPaktDisabler().WasRefused());
}

}  // namespace
}  // namespace vorx::test
