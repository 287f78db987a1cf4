#include "ui/report/forecast_view.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <array>

#include "reports/statistics_report.h"
#include "support/numbers.h"
#include "ui/qt_text.h"
#include "ui/report/report_texts.h"

namespace pelmora::ui {
namespace {

namespace texts = report_texts;

constexpr std::array<ForecastGroup, 3> kGroups{ForecastGroup::Registrar, ForecastGroup::Suffix,
                                               ForecastGroup::Category};
constexpr std::array<QRgb, kForecastChartGroups + 1> kSeriesColours{
    0x4682b4, 0xff7f50, 0x3cb371, 0xdaa520, 0x9370db, 0x20b2aa, 0xcd5c5c, 0x708090, 0xbdb76b};
// The room a period label needs beyond its text.
constexpr double kLabelRoom = 10;

QString cellText(const TableCell& cell) {
  if (const auto* text = std::get_if<std::string>(&cell)) return q(*text);
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return QString::number(*whole);
  if (const auto* number = std::get_if<double>(&cell)) return q(formatNumber(*number));
  return {};
}

}  // namespace

// A forecast as the chart and table take it, made on the worker.
struct ForecastView::Answer {
  Result<RenewalForecast> forecast;
  std::vector<ForecastSeries> series;
  Table table;
};

ForecastView::ForecastView(DomainDatabase& db, const Clock& clock, QMenu* exportMenu,
                           QWidget* parent)
    : QWidget(parent), db_(db), clock_(clock) {
  chartView_ = named(new QChartView, QStringLiteral("柱状图控件_续费预测"));
  chartView_->setRenderHint(QPainter::Antialiasing);
  chartView_->setMinimumSize(300, 150);
  QChart* chart = chartView_->chart();
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  bars_ = new QStackedBarSeries;
  chart->addSeries(bars_);
  connect(bars_, &QStackedBarSeries::hovered, this, &ForecastView::showBarTip);
  periods_ = new QBarCategoryAxis;
  periods_->setGridLineVisible(false);
  chart->addAxis(periods_, Qt::AlignBottom);
  bars_->attachAxis(periods_);
  connect(chart, &QChart::plotAreaChanged, this, &ForecastView::fitPeriodLabels);
  values_ = new QValueAxis;
  values_->setLabelFormat(QStringLiteral("%.13g"));
  values_->setTickType(QValueAxis::TicksDynamic);
  values_->setTickAnchor(0);
  chart->addAxis(values_, Qt::AlignLeft);
  bars_->attachAxis(values_);
  chartView_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(chartView_, &QWidget::customContextMenuRequested, this,
          [this, exportMenu](const QPoint& at) { exportMenu->popup(chartView_->mapToGlobal(at)); });

  table_ = named(new QTableWidget, QStringLiteral("表格_续费预测"));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);

  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(chartView_);
  split->addWidget(table_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  split->setSizes({610, 390});
  split->setChildrenCollapsible(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(split, 1);
  layout->addWidget(buildChoices(exportMenu));
  connect(&job_, &BackgroundJob::finished, this, [this] { unsetCursor(); });
  setFilter(std::nullopt);
}

QWidget* ForecastView::buildChoices(QMenu* exportMenu) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(4, 0, 4, 0);
  months_ = named(new QSpinBox, QStringLiteral("数字框_月数"));
  months_->setRange(1, kMaxForecastMonths);
  months_->setValue(kDefaultForecastMonths);
  group_ = named(new QComboBox, QStringLiteral("组合框_分组"));
  for (ForecastGroup group : kGroups) group_->addItem(q(forecastGroupColumn(group)));
  filtered_ = named(new QCheckBox(texts::filteredOnly()), QStringLiteral("选择框_仅筛选的域名"));
  auto* go = named(new QPushButton(texts::forecast()), QStringLiteral("按钮_预测"));
  go->setAutoDefault(false);
  connect(go, &QPushButton::clicked, this, &ForecastView::run);
  auto* more = named(new QToolButton, QStringLiteral("按钮_导出"));
  more->setText(texts::exportButton());
  more->setPopupMode(QToolButton::InstantPopup);
  more->setMenu(exportMenu);

  layout->addWidget(named(new QLabel(texts::months()), QStringLiteral("透明标签_月数")));
  layout->addWidget(months_);
  layout->addSpacing(12);
  layout->addWidget(named(new QLabel(texts::groupBy()), QStringLiteral("透明标签_分组")));
  layout->addWidget(group_);
  layout->addSpacing(12);
  layout->addWidget(filtered_);
  layout->addStretch(1);
  layout->addWidget(go);
  layout->addWidget(more);
  return row;
}

void ForecastView::setFilter(std::optional<SqlCondition> filter) {
  filter_ = std::move(filter);
  filtered_->setVisible(filter_.has_value());
  filtered_->setChecked(filter_.has_value());
}

void ForecastView::run() {
  const SqlCondition condition = filter_ && filtered_->isChecked() ? *filter_ : SqlCondition{};
  const ForecastGroup group =
      kGroups[static_cast<std::size_t>(std::max(group_->currentIndex(), 0))];
  setCursor(Qt::BusyCursor);
  job_.start([this, &db = db_, condition, group, today = clock_.today(), months = months_->value()](
                 std::stop_token, JobReporter& reporter) {
    Answer answer{runRenewalForecast(db, condition, group, today, months), {}, {}};
    if (answer.forecast) {
      answer.series = forecastChartSeries(*answer.forecast);
      answer.table = renewalForecastTable(*answer.forecast);
    }
    reporter.post([this, answer = std::move(answer)]() mutable { show(answer); });
  });
}

void ForecastView::show(Answer& answer) {
  if (!answer.forecast) {
    emit failed(q(answer.forecast.error()));
    return;
  }
  QToolTip::hideText();
  bars_->clear();
  forecast_ = std::move(*answer.forecast);
  series_ = std::move(answer.series);
  shown_ = true;
  QStringList labels;
  for (const std::string& period : forecast_.periods) labels << q(period);
  periods_->setCategories(labels);
  fitPeriodLabels();
  std::vector<double> stacked(forecast_.periods.size(), 0);
  QList<QBarSet*> sets;
  for (std::size_t i = 0; i < series_.size(); ++i) {
    auto* set = new QBarSet(q(series_[i].name));
    set->setColor(QColor::fromRgb(kSeriesColours[i % kSeriesColours.size()]));
    for (std::size_t p = 0; p < series_[i].costs.size(); ++p) {
      set->append(series_[i].costs[p]);
      stacked[p] += series_[i].costs[p];
    }
    sets << set;
  }
  const double maximum = std::max(*std::max_element(stacked.begin(), stacked.end()), 1.0);
  values_->setRange(0, maximum);
  values_->setTickInterval(chartTickInterval(maximum));
  bars_->append(sets);
  chartView_->chart()->legend()->setVisible(!sets.isEmpty());
  chartView_->chart()->layout()->activate();
  showTable(answer.table);
}

void ForecastView::fitPeriodLabels() {
  const QStringList labels = periods_->categories();
  if (labels.isEmpty()) return;
  const QFontMetricsF metrics(periods_->labelsFont());
  double widest = 0;
  for (const QString& label : labels) widest = std::max(widest, metrics.horizontalAdvance(label));
  const double room = chartView_->chart()->plotArea().width() / labels.size();
  const int angle = widest + kLabelRoom > room ? -90 : 0;
  // Turning the labels moves the plot area, which asks again: the same answer ends it.
  if (periods_->labelsAngle() != angle) periods_->setLabelsAngle(angle);
}

// The groups' totals: the 合计 rows of the forecast table, without 期间.
void ForecastView::showTable(const Table& table) {
  QStringList headers;
  for (std::size_t c = 1; c < table.columns.size(); ++c) headers << q(table.columns[c]);
  table_->clear();
  table_->setColumnCount(static_cast<int>(headers.size()));
  table_->setHorizontalHeaderLabels(headers);
  int rows = 0;
  for (const auto& row : table.rows) rows += cellText(row[0]) == texts::totalsRow() ? 1 : 0;
  table_->setRowCount(rows);
  int at = 0;
  for (const auto& row : table.rows) {
    if (cellText(row[0]) != texts::totalsRow()) continue;
    for (std::size_t c = 1; c < row.size(); ++c) {
      auto* item = new QTableWidgetItem(cellText(row[c]));
      if (c > 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(at, static_cast<int>(c - 1), item);
    }
    ++at;
  }
}

void ForecastView::showBarTip(bool entered, int column, QBarSet* set) {
  const auto index = static_cast<std::size_t>(bars_->barSets().indexOf(set));
  if (!entered || column < 0 || index >= series_.size() ||
      static_cast<std::size_t>(column) >= forecast_.periods.size()) {
    QToolTip::hideText();
    return;
  }
  const auto period = static_cast<std::size_t>(column);
  QToolTip::showText(
      QCursor::pos(),
      texts::forecastTip(set->label(), q(forecast_.periods[period]), series_[index].counts[period],
                         q(formatNumber(series_[index].costs[period]))),
      chartView_);
}

}  // namespace pelmora::ui
