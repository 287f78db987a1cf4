#include "ui/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace pelmora::ui {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kDefaultAction = QStringLiteral("default");

}  // namespace

DesktopNotifications::DesktopNotifications(QObject* parent, QDBusConnection bus)
    : QObject(parent), bus_(std::move(bus)) {
  bus_.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
               SLOT(actionInvoked(uint, QString)));
}

bool DesktopNotifications::show(const QString& title, const QString& body) {
  QDBusConnection& bus = bus_;
  if (!bus.isConnected() || bus.interface() == nullptr ||
      !bus.interface()->isServiceRegistered(kService).value()) {
    return false;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
  call << QStringLiteral("青禾名簿") << uint{0} << QStringLiteral("pelmora") << title << body
       << QStringList{kDefaultAction, QStringLiteral("显示")} << QVariantMap{} << -1;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    const QDBusPendingReply<uint> reply = *w;
    if (!reply.isError()) lastId_ = reply.value();
    w->deleteLater();
  });
  return true;
}

void DesktopNotifications::actionInvoked(uint id, const QString& action) {
  if (id == lastId_ && action == kDefaultAction) emit clicked();
}

}  // namespace pelmora::ui
