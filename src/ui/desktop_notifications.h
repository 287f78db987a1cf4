#pragma once

// Notifications through the freedesktop notification service on the session
// bus, for desktops without a tray. Each one offers its default action, which
// is what clicking it runs.

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace pelmora::ui {

class DesktopNotifications : public QObject {
  Q_OBJECT

 public:
  explicit DesktopNotifications(QObject* parent = nullptr,
                                QDBusConnection bus = QDBusConnection::sessionBus());

  // Sends it; false when there is no session bus or nobody serves it.
  bool show(const QString& title, const QString& body);
  // The id the service gave the last notification; 0 until it answers.
  uint lastId() const { return lastId_; }

 signals:
  // The last notification sent was clicked.
  void clicked();

 private slots:
  void actionInvoked(uint id, const QString& action);

 private:
  QDBusConnection bus_;
  uint lastId_ = 0;
};

}  // namespace pelmora::ui
