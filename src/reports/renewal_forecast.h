#pragma once

// The renewal forecast: what keeping the unsold domains will cost, month by
// month over the coming months, per registrar, suffix or category, beside
// what each group earned from sales in the last twelve months.

#include <cstdint>
#include <string>
#include <vector>

#include "store/forecast_queries.h"
#include "support/table_writer.h"

namespace pelmora {

inline constexpr int kDefaultForecastMonths = 12;
inline constexpr int kMaxForecastMonths = 60;
inline constexpr std::string_view kExpiredPeriod = "已过期";

struct RenewalForecast {
  ForecastGroup group = ForecastGroup::Registrar;
  std::vector<std::string> periods;  // kExpiredPeriod, then "yyyy-MM" from today's month on
  std::vector<std::string> groups;   // every group with a domain in the forecast or a sale
  // [period][group]
  std::vector<std::vector<std::int64_t>> counts;
  std::vector<std::vector<double>> costs;
  // [group]: sales from a year ago through today, renewals from today on for a year
  std::vector<double> earnedLastYear;
  std::vector<double> costNextYear;
};

// `months` (1 .. kMaxForecastMonths) from today's month on; the domains of
// `condition` only.
Result<RenewalForecast> runRenewalForecast(DomainDatabase& db, const SqlCondition& condition,
                                           ForecastGroup group, const Date& today, int months);

// One row per period and group with domains (期间, the group column, 数量,
// 续费成本), then per group a 合计 row with its share of the cost (占比, in
// percent), 近12月销售额 and 未来12月续费, then 合计 of 全部.
Table renewalForecastTable(const RenewalForecast& forecast);

// One stacked series of the forecast chart: a group's count and cost per
// period. The groups with the highest cost over the periods come first, up
// to `most`; the rest are added up as one series named 其他. A group with no
// value is named 未分组.
struct ForecastSeries {
  std::string name;
  std::vector<std::int64_t> counts;  // per period
  std::vector<double> costs;         // per period, rounded to cents
};
inline constexpr std::size_t kForecastChartGroups = 8;
std::vector<ForecastSeries> forecastChartSeries(const RenewalForecast& forecast,
                                                std::size_t most = kForecastChartGroups);

}  // namespace pelmora
