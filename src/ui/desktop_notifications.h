#pragma once

// Notifications through the freedesktop notification service on the session
// bus, for desktops without a tray. Each one offers its default action, which
// is what clicking it runs.

#include <QObject>
#include <QString>

namespace pelmora::ui {

class DesktopNotifications : public QObject {
  Q_OBJECT

 public:
  explicit DesktopNotifications(QObject* parent = nullptr);

  // Sends it; false when there is no session bus or nobody serves it.
  bool show(const QString& title, const QString& body);

 signals:
  // The last notification sent was clicked.
  void clicked();

 private slots:
  void actionInvoked(uint id, const QString& action);

 private:
  uint lastId_ = 0;
};

}  // namespace pelmora::ui
