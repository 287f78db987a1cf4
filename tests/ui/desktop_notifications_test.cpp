// Notifications through the desktop's notification service, for desktops
// without a tray, against a service of the test's own on a private session
// bus. Not among the threaded tests: ThreadSanitizer does not follow the fork
// that starts dbus-daemon.

#include "ui/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>

#include "ui_test_support.h"

namespace pelmora::testing {
namespace {

// The desktop's notification service, as a desktop without a tray offers it,
// on a session bus of the test's own.
class FakeNotificationService : public QDBusVirtualObject {
 public:
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != "Notify") return false;
    const QList<QVariant> args = message.arguments();
    shown << args[3].toString() + "|" + args[4].toString() + "|" + args[5].toStringList().join(",");
    return connection.send(message.createReply(QVariant::fromValue(uint{41})));
  }
  QString introspect(const QString&) const override { return {}; }
  QStringList shown;
};

TEST(DesktopNotifications, TheFreedesktopServiceShowsItAndReportsTheClick) {
  QProcess daemon;
  daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
  ASSERT_TRUE(daemon.waitForReadyRead(10000)) << "dbus-daemon did not start";
  const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
  QDBusConnection bus = QDBusConnection::connectToBus(address, "pelmora-test-bus");
  ASSERT_TRUE(bus.isConnected());
  ui::DesktopNotifications notifications(nullptr, bus);
  EXPECT_FALSE(notifications.show("t", "b"));  // nobody serves it yet

  FakeNotificationService service;
  ASSERT_TRUE(bus.registerService("org.freedesktop.Notifications"));
  ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/Notifications", &service));
  int clicks = 0;
  QObject::connect(&notifications, &ui::DesktopNotifications::clicked, [&] { ++clicks; });
  ASSERT_TRUE(notifications.show("域名到期提醒: 1 个域名", "a.com  今天到期 (2017-03-15)"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !service.shown.isEmpty(); }, 5000));
  EXPECT_EQ(service.shown.front(),
            "域名到期提醒: 1 个域名|a.com  今天到期 (2017-03-15)|default,显示");
  ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.lastId() == 41; }, 5000));
  // Another notification's click, or another action, is not this one's.
  for (const auto& [id, action] : {std::pair{uint{40}, "default"}, std::pair{uint{41}, "other"},
                                   std::pair{uint{41}, "default"}}) {
    QDBusMessage signal = QDBusMessage::createSignal(
        "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
    signal << id << QString::fromUtf8(action);
    ASSERT_TRUE(bus.send(signal));
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return clicks > 0; }, 5000));
  QTest::qWait(100);
  EXPECT_EQ(clicks, 1);
  bus.unregisterObject("/org/freedesktop/Notifications");
  QDBusConnection::disconnectFromBus("pelmora-test-bus");
  daemon.kill();
  daemon.waitForFinished();
}

}  // namespace
}  // namespace pelmora::testing
