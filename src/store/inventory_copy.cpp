#include "store/inventory_copy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "store/domain_record.h"
#include "store/pg_connection.h"
#include "store/pg_schema.h"

namespace pelmora {
namespace {

// One side of a copy, with the SQL of both stores written with ? placeholders.
class Side {
 public:
  virtual ~Side() = default;
  virtual bool query(const std::string& sql, const std::function<bool(const PgRow&)>& onRow,
                     std::string* error) = 0;
  virtual bool execute(const std::string& sql, const SqlParams& params, std::string* error) = 0;
  virtual bool transaction(const std::function<bool()>& work, std::string* error) = 0;
  virtual bool snapshot(const std::function<bool()>& work, std::string* error) = 0;
  // Around loading the domains: a store may count its groups once at the end.
  virtual bool beforeBulk(std::string*) { return true; }
  // Once committed: a store may note what the rows now look like, for its planner.
  virtual void afterCommit() {}
  // After rows came with their ids: new ids continue above the highest.
  virtual bool afterBulk(std::string* error) = 0;
};

class FileSide : public Side {
 public:
  explicit FileSide(std::unique_ptr<DomainDatabase> db) : db_(std::move(db)) {}
  bool query(const std::string& sql, const std::function<bool(const PgRow&)>& onRow,
             std::string* error) override {
    PgRow values;
    return db_->queryWhile(
        sql, {},
        [&](const SqlRow& row) {
          values.resize(static_cast<std::size_t>(row.columnCount()));
          for (int c = 0; c < row.columnCount(); ++c) {
            values[static_cast<std::size_t>(c)] = row.value(c);
          }
          return onRow(values);
        },
        error);
  }
  bool execute(const std::string& sql, const SqlParams& params, std::string* error) override {
    const StatementResult result = db_->execute(sql, params);
    if (!result.ok && error != nullptr) *error = result.error;
    return result.ok;
  }
  bool transaction(const std::function<bool()>& work, std::string* error) override {
    return db_->transaction([&](SqliteConnection&) { return work(); }, error);
  }
  bool snapshot(const std::function<bool()>& work, std::string* error) override {
    return db_->readTransaction([&](SqliteConnection&) { return work(); }, error);
  }
  bool afterBulk(std::string*) override { return true; }  // AUTOINCREMENT keeps the highest

 private:
  std::unique_ptr<DomainDatabase> db_;
};

class ServerSide : public Side {
 public:
  bool open(const std::string& address, std::string* error) {
    if (!connection_.open(address, error)) return false;
    const auto prepared = preparePgInventory(connection_);
    if (!prepared && error != nullptr) *error = prepared.error();
    return prepared.ok();
  }
  bool query(const std::string& sql, const std::function<bool(const PgRow&)>& onRow,
             std::string* error) override {
    return connection_.query(numberedPlaceholders(sql), {}, onRow, error);
  }
  bool execute(const std::string& sql, const SqlParams& params, std::string* error) override {
    return connection_.execute(numberedPlaceholders(sql), params, error).has_value();
  }
  bool transaction(const std::function<bool()>& work, std::string* error) override {
    return connection_.transaction(work, error);
  }
  bool snapshot(const std::function<bool()>& work, std::string* error) override {
    if (!connection_.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", error)) return false;
    const bool done = work();
    connection_.exec("ROLLBACK");
    return done;
  }
  // The count triggers would change the same few count rows once per
  // statement of the load; the groups are counted once at the end instead.
  // A fresh table: what pages are all visible (index-only scans) and the
  // statistics the planner chooses by.
  void afterCommit() override { connection_.exec("VACUUM (ANALYZE) 域名"); }
  bool beforeBulk(std::string* error) override {
    return connection_.exec("ALTER TABLE 域名 DISABLE TRIGGER USER", error);
  }
  bool afterBulk(std::string* error) override {
    for (const std::string& step : pgGroupCountRebuild()) {
      if (!connection_.exec(step, error)) return false;
    }
    return connection_.exec("ALTER TABLE 域名 ENABLE TRIGGER USER", error) &&
           connection_.exec(
               "SELECT setval(pg_get_serial_sequence('域名','id'), (SELECT coalesce(max(id), 0) + "
               "1 FROM 域名), false)",
               error);
  }

 private:
  PgConnection connection_;
};

Result<std::unique_ptr<Side>> openSide(const std::string& location, OpenMode mode,
                                       const UpgradeNotice& notice) {
  std::string error;
  if (isPostgresAddress(location)) {
    auto side = std::make_unique<ServerSide>();
    if (!side->open(location, &error)) {
      return Failure{addressForDisplay(location) + ": " + error};
    }
    return std::unique_ptr<Side>(std::move(side));
  }
  if (mode == OpenMode::ReadOnly && !std::filesystem::exists(location)) {
    return Failure{location + ": no such file"};
  }
  auto db = openCurrentDatabase(location, &error, mode, notice);
  if (!db) return Failure{location + ": " + error};
  return std::unique_ptr<Side>(std::make_unique<FileSide>(std::move(db)));
}

// A number as both stores give it back: whole numbers without a fraction,
// whichever type the store keeps them in.
std::string numberText(double number) {
  if (std::floor(number) == number && std::fabs(number) < 1e15) {
    return std::to_string(static_cast<std::int64_t>(number));
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", number);
  return buffer;
}

// FNV-1a over each row's values, the rows' hashes added up: the same rows give
// the same sum in any order, so stores that sort names differently agree.
class RowChecksum {
 public:
  void add(const PgRow& row) {
    hash_ = kOffset;
    for (const SqlValue& value : row) {
      if (std::holds_alternative<std::monostate>(value)) {
        mix("\x01N");
      } else if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        mix(std::to_string(*whole));
      } else if (const auto* number = std::get_if<double>(&value)) {
        mix(numberText(*number));
      } else {
        mix(std::get<std::string>(value));
      }
      mix("\x1f");
    }
    sum_ += hash_;
    ++rows_;
  }
  std::uint64_t value() const { return sum_; }
  std::int64_t rows() const { return rows_; }

 private:
  static constexpr std::uint64_t kOffset = 14695981039346656037ULL;
  void mix(std::string_view bytes) {
    for (const char c : bytes) {
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= 1099511628211ULL;
    }
  }
  std::uint64_t hash_ = kOffset;
  std::uint64_t sum_ = 0;
  std::int64_t rows_ = 0;
};

struct CopiedTable {
  std::string name;
  std::string columns;
  std::string order;
};

std::vector<CopiedTable> copiedTables() {
  return {{"域名", domainColumnListWithLookup(), "id"},
          {"注册商", "注册商,排序", "排序,注册商"},
          {"域名类型", "域名类型,排序", "排序,域名类型"},
          {"自定义分类", "自定义分类,排序", "排序,自定义分类"},
          {"设置", "属性,值", "属性"},
          {"已提醒", "域名,提醒,来源,到期时间,时间", "域名,提醒,来源"}};
}

std::size_t columnCount(const std::string& columns) {
  return static_cast<std::size_t>(std::count(columns.begin(), columns.end(), ',')) + 1;
}

// Inserts rows `batch` at a time.
class BatchInsert {
 public:
  BatchInsert(Side& target, const CopiedTable& table) : target_(target), table_(table) {}
  bool add(const PgRow& row, std::string* error) {
    values_.insert(values_.end(), row.begin(), row.end());
    return ++rows_ < kBatch || flush(error);
  }
  bool flush(std::string* error) {
    if (rows_ == 0) return true;
    std::string one = "(";
    for (std::size_t c = 0; c < columnCount(table_.columns); ++c) one += c == 0 ? "?" : ",?";
    one += ")";
    std::string sql = "INSERT INTO " + table_.name + "(" + table_.columns + ") VALUES ";
    for (std::size_t r = 0; r < rows_; ++r) sql += (r == 0 ? "" : ",") + one;
    const bool done = target_.execute(sql, values_, error);
    values_.clear();
    rows_ = 0;
    return done;
  }

 private:
  static constexpr std::size_t kBatch = 200;
  Side& target_;
  const CopiedTable& table_;
  SqlParams values_;
  std::size_t rows_ = 0;
};

}  // namespace

Result<CopySummary> copyInventory(const std::string& from, const std::string& to,
                                  const UpgradeNotice& notice) {
  if (from == to) return Failure{"the source and the target are the same"};
  auto source = openSide(from, OpenMode::ReadOnly, notice);
  if (!source) return Failure{source.error()};
  auto target = openSide(to, OpenMode::ReadWrite, notice);
  if (!target) return Failure{target.error()};
  Side& in = **source;
  Side& out = **target;

  CopySummary summary;
  std::string error;
  const auto copy = [&]() -> bool {
    std::int64_t present = 0;
    if (!out.query(
            "SELECT count(*) FROM 域名",
            [&](const PgRow& row) {
              present = std::get<std::int64_t>(row[0]);
              return true;
            },
            &error)) {
      return false;
    }
    if (present > 0) {
      error = "the target already holds " + std::to_string(present) +
              " domains; an inventory is copied only into an empty one";
      return false;
    }
    if (!out.beforeBulk(&error)) return false;
    for (const CopiedTable& table : copiedTables()) {
      if (!out.execute("DELETE FROM " + table.name, {}, &error)) return false;
      const std::string select =
          "SELECT " + table.columns + " FROM " + table.name + " ORDER BY " + table.order;
      RowChecksum read;
      BatchInsert insert(out, table);
      std::string writeError;
      const bool copied = in.query(
          select,
          [&](const PgRow& row) {
            read.add(row);
            return insert.add(row, &writeError);
          },
          &error);
      if (copied && writeError.empty()) insert.flush(&writeError);
      if (!writeError.empty()) error = "table " + table.name + ": " + writeError;
      if (!copied || !writeError.empty()) return false;
      RowChecksum written;
      if (!out.query(
              select,
              [&](const PgRow& row) {
                written.add(row);
                return true;
              },
              &error)) {
        return false;
      }
      if (written.rows() != read.rows() || written.value() != read.value()) {
        error = table.name + ": the copy differs from the source (" +
                std::to_string(written.rows()) + " rows written, " + std::to_string(read.rows()) +
                " read); nothing was copied";
        return false;
      }
      if (table.name == "域名") {
        summary.domains = read.rows();
        summary.checksum = read.value();
      } else if (table.name == "设置") {
        summary.settings = read.rows();
      } else if (table.name == "已提醒") {
        summary.reminders = read.rows();
      } else {
        summary.listEntries += read.rows();
      }
    }
    return out.afterBulk(&error);
  };
  std::string snapshotError;
  const bool done = in.snapshot([&] { return out.transaction(copy, &error); }, &snapshotError);
  if (!done) {
    return Failure{!error.empty() ? error : !snapshotError.empty() ? snapshotError : "not copied"};
  }
  out.afterCommit();
  return summary;
}

}  // namespace pelmora
