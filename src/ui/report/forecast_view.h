#pragma once

// 续费预测, the report window's second view: what renewing the unsold domains
// will cost month by month, as a stacked bar chart per group (注册商, 后缀 or
// 自定义分类) and a table of the groups with their totals, share, sales of the
// last twelve months and renewals of the next twelve. It runs on a worker;
// a newer run or closing the window drops the answer of the run before.
//
// Opened from the filter window it covers the domains of that filter (the
// box 选择框_仅筛选的域名, ticked then); otherwise every domain.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "reports/renewal_forecast.h"
#include "store/domain_database.h"
#include "store/filter_criteria.h"
#include "support/dates.h"
#include "ui/background_job.h"

class QBarCategoryAxis;
class QBarSet;
class QChartView;
class QCheckBox;
class QComboBox;
class QMenu;
class QSpinBox;
class QStackedBarSeries;
class QTableWidget;
class QValueAxis;

namespace pelmora::ui {

class ForecastView : public QWidget {
  Q_OBJECT

 public:
  // `exportMenu` is what its 导出 button offers.
  ForecastView(DomainDatabase& db, const Clock& clock, QMenu* exportMenu,
               QWidget* parent = nullptr);

  // The domains the forecast covers while 选择框_仅筛选的域名 is ticked;
  // nullopt: every domain, and the box is hidden.
  void setFilter(std::optional<SqlCondition> filter);
  // Starts a forecast with the controls' choices.
  void run();
  bool isRunning() const { return job_.isRunning(); }
  // Whether a forecast has been shown since the view was made.
  bool hasRun() const { return shown_; }
  const RenewalForecast& forecast() const { return forecast_; }
  QChartView* chartView() const { return chartView_; }

 signals:
  // A forecast failed; the chart and table keep what they showed.
  void failed(const QString& reason);

 private:
  struct Answer;
  QWidget* buildChoices(QMenu* exportMenu);
  void show(Answer& answer);
  void showTable(const Table& table);
  void showBarTip(bool entered, int column, QBarSet* set);
  // Upright period labels when they do not fit side by side.
  void fitPeriodLabels();

  DomainDatabase& db_;
  Clock clock_;
  std::optional<SqlCondition> filter_;
  RenewalForecast forecast_;
  std::vector<ForecastSeries> series_;
  bool shown_ = false;
  QSpinBox* months_ = nullptr;
  QComboBox* group_ = nullptr;
  QCheckBox* filtered_ = nullptr;
  QChartView* chartView_ = nullptr;
  QStackedBarSeries* bars_ = nullptr;
  QBarCategoryAxis* periods_ = nullptr;
  QValueAxis* values_ = nullptr;
  QTableWidget* table_ = nullptr;
  BackgroundJob job_;  // last: its worker is joined before the rest goes
};

}  // namespace pelmora::ui
