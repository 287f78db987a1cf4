// The purchase and sales statistics at scale on a generated database of a
// million domains: the report itself for unit 日 over 366 days and over ten
// years and for unit 月 over ten years; and the report window (offscreen)
// from 按钮_确定 until it shows ten years by the day, with the memory it
// takes meanwhile and keeps once it is closed.

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_data.h"
#include "reports/renewal_forecast.h"
#include "reports/statistics_report.h"
#include "store/filter_criteria.h"
#include "store/schema.h"
#include "ui/date_box.h"
#include "ui/report/report_window.h"
#include "ui/toolkit.h"

namespace {

using namespace pelmora;
using bench::medianMs;
using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

constexpr int kDomains = 1000000;
constexpr int kRuns = 5;
constexpr double kLimitMs = 1000;
// What showing ten years by the day may add to the memory, and what may stay
// of that once the window is closed.
constexpr double kForecastLimitMs = 1000;
constexpr long kShowingMemoryGoalMb = 150;
constexpr long kClosedMemoryGoalMb = 30;

struct Case {
  std::string name;
  Date start;
  Date end;
  ReportUnit unit;
};

long residentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  }
  return 0;
}

// Chooses the range and unit, confirms, and processes events until the
// window shows the report of that range, painted.
void showReport(ui::ReportWindow& window, const Date& start, const Date& end) {
  window.findChild<ui::DateBox*>("日期框_开始时间")->setDate(start);
  window.findChild<ui::DateBox*>("日期框_结束时间")->setDate(end);
  window.findChild<QComboBox*>("组合框_单位")->setCurrentText("日");
  window.findChild<QPushButton*>("按钮_确定")->click();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (window.report().rangeFirst != start || window.isReporting()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no report in 5 min");
    QApplication::processEvents();
    QThread::msleep(1);
  }
  window.repaint();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::filesystem::path folder = argc > 1 ? argv[1] : "bench-data";
  const auto path = bench::ensureBenchDatabase(folder, kDomains);
  auto db = openCurrentDatabase(path, nullptr, OpenMode::ReadOnly);
  if (!db) {
    std::cerr << "cannot open " << path << "\n";
    return 2;
  }
  const std::vector<ReportSeries> shown{ReportSeries::BoughtCount,     ReportSeries::PurchaseCost,
                                        ReportSeries::PurchaseAverage, ReportSeries::SoldCount,
                                        ReportSeries::SalesAmount,     ReportSeries::SalesAverage};
  const Date tenYearsFrom{year{2010}, month{1}, day{1}};
  const Date tenYearsTo{year{2019}, month{12}, day{31}};
  const std::vector<Case> cases{
      {"unit 日, 366 days (2016)", Date{year{2016}, month{1}, day{1}},
       Date{year{2016}, month{12}, day{31}}, ReportUnit::Day},
      {"unit 日, 10 years (2010-2019)", tenYearsFrom, tenYearsTo, ReportUnit::Day},
      {"unit 月, 10 years (2010-2019)", tenYearsFrom, tenYearsTo, ReportUnit::Month},
  };

  std::printf("Pelmora report benchmark: %d domains, median of %d runs\n\n", kDomains, kRuns);
  std::printf("| case | columns | bought | sold | ms | target |\n|---|---:|---:|---:|---:|---|\n");
  bool allMet = true;
  for (const Case& c : cases) {
    StatisticsReport report;
    const double ms =
        medianMs([&] { report = runStatisticsReport(*db, c.start, c.end, c.unit, shown); }, kRuns);
    if (!report.ok()) {
      std::cerr << c.name << ": " << report.error << "\n";
      return 2;
    }
    const bool met = ms <= kLimitMs;
    allMet = allMet && met;
    std::printf("| %s | %zu | %.0f | %.0f | %.1f | %s ≤ %.0f ms |\n", c.name.c_str(),
                report.columns.size(), report.totals.series[0], report.totals.series[3], ms,
                met ? "met" : "MISSED", kLimitMs);
  }

  // The renewal forecast over the same million domains, at its longest, with
  // what the window makes of it (chart series and table); also over the
  // domains of a filter, as the filter window's 续费预测 asks.
  FilterCriteria unsoldCom;
  unsoldCom.suffix = "com";
  unsoldCom.sold = std::string(kSoldNo);
  // The generated expiry dates lie from three years before the day the data
  // was made to five after it, so today's forecast has every month filled.
  const Date today = Clock::system().today();
  const struct {
    const char* scope;
    SqlCondition condition;
  } scopes[] = {{"all", {}}, {"filter 后缀 com, 未出售", buildWhere(unsoldCom, today)}};
  for (const auto& [scope, condition] : scopes) {
    for (const ForecastGroup group :
         {ForecastGroup::Registrar, ForecastGroup::Suffix, ForecastGroup::Category}) {
      Result<RenewalForecast> forecast = Failure{"not run"};
      const double ms = medianMs(
          [&] {
            forecast = runRenewalForecast(*db, condition, group, today, kMaxForecastMonths);
            if (forecast) {
              const auto series = forecastChartSeries(*forecast);
              const Table table = renewalForecastTable(*forecast);
              if (series.size() > table.rows.size()) std::abort();
            }
          },
          kRuns);
      if (!forecast) {
        std::cerr << "forecast: " << forecast.error() << "\n";
        return 2;
      }
      const bool met = ms <= kForecastLimitMs;
      allMet = allMet && met;
      std::printf("| forecast by %s, %d months, %s | %zu groups | | | %.1f | %s ≤ %.0f ms |\n",
                  std::string(forecastGroupColumn(group)).c_str(), kMaxForecastMonths, scope,
                  forecast->groups.size(), ms, met ? "met" : "MISSED", kForecastLimitMs);
    }
  }

  // The window alternates between two ten-year ranges, so each run shows a
  // new report.
  ui::Toolkit::startScripting();
  const long before = residentMb();
  auto window = std::make_unique<ui::ReportWindow>(nullptr, *db, Clock::system());
  window->show();
  const Date otherFrom{year{2009}, month{1}, day{1}};
  const Date otherTo{year{2018}, month{12}, day{31}};
  int run = 0;
  const double shownMs = medianMs(
      [&] {
        const bool other = run++ % 2 == 1;
        showReport(*window, other ? otherFrom : tenYearsFrom, other ? otherTo : tenYearsTo);
      },
      kRuns);
  const long showing = residentMb();
  const std::size_t columns = window->report().columns.size();
  window.reset();
  QApplication::processEvents();
  const long closed = residentMb();
  const bool shownMet = shownMs <= kLimitMs;
  const bool memoryMet =
      showing - before <= kShowingMemoryGoalMb && closed - before <= kClosedMemoryGoalMb;
  allMet = allMet && shownMet && memoryMet;
  std::printf(
      "| window: unit 日, 10 years shown after 按钮_确定 | %zu | | | %.1f | %s ≤ %.0f ms |\n",
      columns, shownMs, shownMet ? "met" : "MISSED", kLimitMs);
  std::printf(
      "\nresident memory: %ld MB before the window, %ld MB showing ten years by the day, %ld MB "
      "once it is closed (goal: at most %ld and %ld MB more): %s\n",
      before, showing, closed, kShowingMemoryGoalMb, kClosedMemoryGoalMb,
      memoryMet ? "met" : "MISSED");
  return allMet ? 0 : 1;
}
