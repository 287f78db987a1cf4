#include "store/forecast_queries.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

#include "support/text_helpers.h"

namespace pelmora {
namespace {

// The condition's own fragments and ours, joined.
std::string whereWith(const SqlCondition& condition, std::string_view ours) {
  if (condition.empty()) return " WHERE " + std::string(ours);
  return " WHERE (" + condition.sql + ") and " + std::string(ours);
}

SqlParams paramsWith(const SqlCondition& condition, SqlParams ours) {
  SqlParams params = condition.params;
  params.insert(params.end(), ours.begin(), ours.end());
  return params;
}

}  // namespace

std::string_view forecastGroupColumn(ForecastGroup group) {
  switch (group) {
    case ForecastGroup::Registrar:
      return "注册商";
    case ForecastGroup::Suffix:
      return "后缀";
    case ForecastGroup::Category:
      break;
  }
  return "自定义分类";
}

Result<std::vector<RenewalCell>> renewalCells(DomainDatabase& db, const SqlCondition& condition,
                                              ForecastGroup group, const Date& from,
                                              const Date& until) {
  // The column name comes from the fixed list above, never from the caller.
  const std::string column(forecastGroupColumn(group));
  // Nearly every row takes part: one pass over the table, added up here. The
  // unary + and || '' keep SQLite off the 出售 and 到期时间 indexes, whose row-by-row
  // lookups cost several times the pass, and a GROUP BY would sort all the
  // rows first; the filter's own terms may still use theirs.
  const std::string sql =
      "SELECT coalesce(" + column + ",''), substr(到期时间,1,7), 到期时间 < ?, 续费成本 FROM 域名" +
      whereWith(condition, "+出售=0 and 到期时间 || '' < ? and 到期时间 || '' <> '2222-11-11'");
  std::vector<RenewalCell> cells;
  // Groups compare without case, as the column does: one cell per folded
  // name and month, named after the group's first spelling in byte order
  // (the same whichever order a store reads the rows in).
  GroupNames names;
  std::unordered_map<std::string, std::size_t> cellOf;
  std::string key;
  std::string error;
  SqlParams params{formatDate(from)};
  const SqlParams rest = paramsWith(condition, {formatDate(until)});
  params.insert(params.end(), rest.begin(), rest.end());
  const bool ok = db.query(
      sql, params,
      [&](const SqlRow& row) {
        std::string name = row.text(0);
        const bool expired = row.integer(2) != 0;
        key = names.fold(name);
        key += '\x1f';
        if (!expired) key += row.text(1);
        auto [at, added] = cellOf.try_emplace(key, cells.size());
        if (added) cells.push_back({std::move(name), expired ? std::string() : row.text(1), 0, 0});
        RenewalCell& cell = cells[at->second];
        ++cell.count;
        cell.cost += row.real(3);
      },
      &error);
  if (!ok) return Failure{error};
  for (RenewalCell& cell : cells) cell.group = names.nameOf(cell.group);
  std::sort(cells.begin(), cells.end(), [](const RenewalCell& a, const RenewalCell& b) {
    return std::tie(a.month, a.group) < std::tie(b.month, b.group);
  });
  return cells;
}

Result<std::vector<SalesCell>> salesCells(DomainDatabase& db, const SqlCondition& condition,
                                          ForecastGroup group, const Date& from, const Date& to) {
  const std::string column(forecastGroupColumn(group));
  const std::string sql = "SELECT coalesce(" + column + ",''), 最终售价 FROM 域名" +
                          whereWith(condition, "出售=1 and 出售时间 BETWEEN ? AND ?");
  GroupNames names;
  std::map<std::string, SalesCell> byGroup;  // by folded name
  std::string error;
  const bool ok = db.query(
      sql, paramsWith(condition, {formatDate(from), formatDate(to)}),
      [&](const SqlRow& row) {
        const std::string name = row.text(0);
        SalesCell& cell = byGroup[names.fold(name)];
        cell.earned += row.real(1);
      },
      &error);
  if (!ok) return Failure{error};
  std::vector<SalesCell> cells;
  for (auto& [folded, cell] : byGroup) {
    cell.group = names.nameOf(folded);
    cells.push_back(std::move(cell));
  }
  return cells;
}

std::string GroupNames::fold(const std::string& name) {
  std::string folded = lowerAscii(name);
  auto [at, added] = first_.try_emplace(folded, name);
  if (!added && name < at->second) at->second = name;
  return folded;
}

std::string GroupNames::nameOf(const std::string& folded) const {
  const auto at = first_.find(folded);
  return at == first_.end() ? folded : at->second;
}

}  // namespace pelmora
