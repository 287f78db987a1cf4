#include "ui/toolkit.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QUrl>
#include <deque>

#include "support/http_request.h"
#include "ui/desktop_notifications.h"

namespace pelmora::ui {
namespace {

struct Script {
  bool active = false;
  std::deque<Answer> answers;
  std::deque<InputAnswer> inputs;
  std::optional<bool> trayAvailable;
  QStringList messages;
  QStringList urls;
  bool browserAvailable = true;
  QStringList notifications;
};

// What clicking the last notification does.
struct NotificationClick {
  QPointer<QObject> context;
  std::function<void()> run;
  QMetaObject::Connection fromTray;
};

NotificationClick& lastNotification() {
  static NotificationClick click;
  return click;
}

void clickLast() {
  const NotificationClick& click = lastNotification();
  if (click.context && click.run) click.run();
}

Script& script() {
  static Script s;
  return s;
}

// The program's texts break lines with CR LF; the boxes show them with LF.
QString shown(const QString& text) {
  QString lines = text;
  return lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

Answer Toolkit::messageBox(QWidget* owner, const QString& text, const QString& caption,
                           bool yesNo) {
  Script& s = script();
  if (s.active) {
    s.messages << caption + "|" + text;
    if (!yesNo) return Answer::Ok;
    if (s.answers.empty()) return Answer::Yes;
    const Answer answer = s.answers.front();
    s.answers.pop_front();
    return answer;
  }
  if (!yesNo) {
    QMessageBox::information(owner, caption, shown(text));
    return Answer::Ok;
  }
  return QMessageBox::question(owner, caption, shown(text), QMessageBox::Yes | QMessageBox::No) ==
                 QMessageBox::Yes
             ? Answer::Yes
             : Answer::No;
}

Answer Toolkit::ask(QWidget* owner, const QString& text, const QString& caption, const QString& yes,
                    const QString& no) {
  if (script().active) return messageBox(owner, text, caption, true);
  QMessageBox box(QMessageBox::Question, caption, shown(text), QMessageBox::NoButton, owner);
  QPushButton* yesButton = box.addButton(yes, QMessageBox::YesRole);
  QPushButton* noButton = box.addButton(no, QMessageBox::NoRole);
  box.setDefaultButton(noButton);
  box.setEscapeButton(noButton);
  box.exec();
  return box.clickedButton() == yesButton ? Answer::Yes : Answer::No;
}

InputAnswer Toolkit::inputBox(QWidget* owner, const QString& prompt, const QString& title,
                              const QString& prefilled) {
  Script& s = script();
  if (s.active) {
    s.messages << title + "|" + prompt;
    if (s.inputs.empty()) return {prefilled, true};
    const InputAnswer answer = s.inputs.front();
    s.inputs.pop_front();
    return answer;
  }
  bool ok = false;
  const QString text =
      QInputDialog::getText(owner, title, shown(prompt), QLineEdit::Normal, prefilled, &ok);
  return {text, ok};
}

void Toolkit::setClipboardText(const QString& text) { QApplication::clipboard()->setText(text); }

void Toolkit::setClipboardImage(const QImage& image) { QApplication::clipboard()->setImage(image); }

bool Toolkit::openUrl(const QString& address) {
  if (!isWebAddress(address.toStdString())) return false;
  Script& s = script();
  if (s.active) {
    if (s.browserAvailable) s.urls << address;
    return s.browserAvailable;
  }
  return QDesktopServices::openUrl(QUrl(address));
}

bool Toolkit::trayAvailable() {
  if (script().trayAvailable) return *script().trayAvailable;
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool Toolkit::notify(QSystemTrayIcon* tray, const QString& title, const QString& body,
                     QObject* context, std::function<void()> clicked) {
  NotificationClick& click = lastNotification();
  QObject::disconnect(click.fromTray);
  click = {context, std::move(clicked), {}};
  Script& s = script();
  if (s.active) {
    s.notifications << title + "|" + body;
    return true;
  }
  if (tray != nullptr && QSystemTrayIcon::supportsMessages()) {
    click.fromTray = QObject::connect(tray, &QSystemTrayIcon::messageClicked, tray, clickLast);
    tray->showMessage(title, body, QSystemTrayIcon::Information, 0);
    return true;
  }
  static auto* service = new DesktopNotifications(qApp);
  static const auto connected =
      QObject::connect(service, &DesktopNotifications::clicked, service, clickLast);
  Q_UNUSED(connected);
  return service->show(title, body);
}

void Toolkit::clickNotification() { clickLast(); }

QStringList Toolkit::takeNotifications() { return std::exchange(script().notifications, {}); }

void Toolkit::startScripting() { script() = Script{true, {}, {}, std::nullopt, {}, {}, true, {}}; }

void Toolkit::stopScripting() { script() = Script{}; }

void Toolkit::queueAnswer(Answer answer) { script().answers.push_back(answer); }

void Toolkit::queueInput(const InputAnswer& answer) { script().inputs.push_back(answer); }

void Toolkit::setBrowserAvailable(bool available) { script().browserAvailable = available; }

void Toolkit::setTrayAvailable(std::optional<bool> available) {
  script().trayAvailable = available;
}

QStringList Toolkit::takeMessages() { return std::exchange(script().messages, {}); }

QStringList Toolkit::takeOpenedUrls() { return std::exchange(script().urls, {}); }

}  // namespace pelmora::ui
