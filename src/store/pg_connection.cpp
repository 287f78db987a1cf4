#include "store/pg_connection.h"

#include <libpq-fe.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>

namespace pelmora {
namespace {

// Type oids of PostgreSQL's catalogue (pg_type.h, stable across versions).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

struct ResultFree {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

std::string trimmedMessage(const char* message) {
  std::string text = message == nullptr ? std::string() : std::string(message);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The values as libpq takes them: texts, or null pointers for NULL.
struct BoundValues {
  std::vector<std::string> texts;
  std::vector<const char*> pointers;

  explicit BoundValues(const SqlParams& params) {
    texts.reserve(params.size());
    for (const SqlValue& value : params) {
      if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        texts.push_back(std::to_string(*whole));
      } else if (const auto* number = std::get_if<double>(&value)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", *number);
        texts.emplace_back(buffer);
      } else if (const auto* text = std::get_if<std::string>(&value)) {
        texts.push_back(*text);
      } else {
        texts.emplace_back();
      }
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
      pointers.push_back(std::holds_alternative<std::monostate>(params[i]) ? nullptr
                                                                           : texts[i].c_str());
    }
  }
};

SqlValue valueAt(const PGresult* result, int row, int column) {
  if (PQgetisnull(result, row, column) != 0) return std::monostate{};
  const char* text = PQgetvalue(result, row, column);
  switch (PQftype(result, column)) {
    case kInt2:
    case kInt4:
    case kInt8:
      return static_cast<std::int64_t>(std::strtoll(text, nullptr, 10));
    case kFloat4:
    case kFloat8:
    case kNumeric:
      return std::strtod(text, nullptr);
    case kBool:
      return static_cast<std::int64_t>(text[0] == 't' ? 1 : 0);
    default:
      return std::string(text, static_cast<std::size_t>(PQgetlength(result, row, column)));
  }
}

}  // namespace

bool isPostgresAddress(std::string_view location) {
  return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string addressForDisplay(std::string_view address) {
  const std::size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return std::string(address);
  const std::size_t start = scheme + 3;
  const std::size_t end = address.find_first_of("/?", start);
  const std::string_view authority = address.substr(start, end - start);
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(address);
  const std::size_t colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::string(address);
  return std::string(address.substr(0, start + colon)) + std::string(address.substr(start + at));
}

std::string numberedPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int next = 0;
  char quote = 0;
  for (const char c : sql) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      out += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      out += c;
    } else if (c == '?') {
      out += '$' + std::to_string(++next);
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

bool isWordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || std::isalnum(byte) != 0 || c == '_';
}

}  // namespace

std::string serverDialect(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 32);
  int next = 0;
  std::size_t i = 0;
  std::string_view lastWord;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = sql.find(c, i + 1);
      const std::size_t stop = end == std::string_view::npos ? sql.size() : end + 1;
      out.append(sql.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (c == '?') {
      std::size_t digits = i + 1;
      while (digits < sql.size() && std::isdigit(static_cast<unsigned char>(sql[digits])) != 0) {
        ++digits;
      }
      if (digits > i + 1) {
        out += '$';
        out.append(sql.substr(i + 1, digits - i - 1));
      } else {
        out += '$' + std::to_string(++next);
      }
      i = digits;
      continue;
    }
    if (!isWordByte(c)) {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < sql.size() && isWordByte(sql[end])) ++end;
    const std::string_view word = sql.substr(i, end - i);
    i = end;
    if (word == "INDEXED") {
      // "NOT INDEXED" or "INDEXED BY name": the hint goes, with its words.
      if (lastWord == "NOT") {
        out.resize(out.rfind("NOT"));
      } else {
        while (i < sql.size() && sql[i] == ' ') ++i;
        if (sql.substr(i, 2) == "BY") {
          i += 2;
          while (i < sql.size() && sql[i] == ' ') ++i;
          while (i < sql.size() && isWordByte(sql[i])) ++i;
        }
      }
      lastWord = {};
      continue;
    }
    if (word == "IS") {
      // SQLite's IS and IS NOT compare any two values, NULL included.
      std::size_t at = i;
      while (at < sql.size() && sql[at] == ' ') ++at;
      const bool negated = sql.substr(at, 4) == "NOT ";
      std::size_t operand = negated ? at + 4 : at;
      while (operand < sql.size() && sql[operand] == ' ') ++operand;
      const std::string_view rest = sql.substr(operand);
      if (!rest.starts_with("NULL") && !rest.starts_with("DISTINCT") && !rest.starts_with("TRUE") &&
          !rest.starts_with("FALSE")) {
        out += negated ? "IS DISTINCT FROM " : "IS NOT DISTINCT FROM ";
        i = operand;
        lastWord = word;
        continue;
      }
    }
    if (word == "ifnull") {
      out += "coalesce";
    } else if (word == "json_each" && sql.substr(i, 3) == "(?)") {
      out += "json_array_elements_text(CAST($" + std::to_string(++next) + " AS json))";
      i += 3;
    } else if (word == "ASC") {
      out += lastWord == "id" ? "ASC" : "ASC NULLS FIRST";  // ids are never NULL
    } else if (word == "DESC") {
      out += lastWord == "id" ? "DESC" : "DESC NULLS LAST";
    } else {
      out.append(word);
    }
    lastWord = word;
  }
  return out;
}

PgConnection::~PgConnection() {
  if (connection_ != nullptr) PQfinish(connection_);
}

bool PgConnection::fail(std::string* error, const std::string& reason, const char* state) {
  lastState_ = state == nullptr ? "" : state;
  lastError_ = reason;
  if (error != nullptr) *error = reason;
  return false;
}

bool PgConnection::open(const std::string& address, std::string* error) {
  connection_ = PQconnectdb(address.c_str());
  if (connection_ == nullptr) return fail(error, "out of memory");
  if (PQstatus(connection_) != CONNECTION_OK) {
    const std::string reason = trimmedMessage(PQerrorMessage(connection_));
    PQfinish(connection_);
    connection_ = nullptr;
    return fail(error, reason);
  }
  // Notices (such as "relation already exists, skipping") are not for the user.
  PQsetNoticeProcessor(
      connection_, [](void*, const char*) {}, nullptr);
  return exec("SET client_encoding = 'UTF8'", error);
}

bool PgConnection::exec(std::string_view sql, std::string* error) {
  const Result result(PQexec(connection_, std::string(sql).c_str()));
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    return fail(error, trimmedMessage(PQerrorMessage(connection_)),
                PQresultErrorField(result.get(), PG_DIAG_SQLSTATE));
  }
  lastState_.clear();
  return true;
}

std::optional<std::int64_t> PgConnection::execute(std::string_view sql, const SqlParams& params,
                                                  std::string* error) {
  const BoundValues values(params);
  const Result result(PQexecParams(connection_, std::string(sql).c_str(),
                                   static_cast<int>(params.size()), nullptr, values.pointers.data(),
                                   nullptr, nullptr, 0));
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    fail(error, trimmedMessage(PQerrorMessage(connection_)),
         PQresultErrorField(result.get(), PG_DIAG_SQLSTATE));
    return std::nullopt;
  }
  lastState_.clear();
  const char* changed = PQcmdTuples(result.get());
  return changed[0] == '\0' ? 0 : std::strtoll(changed, nullptr, 10);
}

bool PgConnection::query(std::string_view sql, const SqlParams& params,
                         const std::function<bool(const PgRow&)>& onRow, std::string* error) {
  const BoundValues values(params);
  if (PQsendQueryParams(connection_, std::string(sql).c_str(), static_cast<int>(params.size()),
                        nullptr, values.pointers.data(), nullptr, nullptr, 0) == 0) {
    return fail(error, trimmedMessage(PQerrorMessage(connection_)));
  }
  PQsetSingleRowMode(connection_);
  bool wanted = true;
  std::string reason;
  std::string state;
  PgRow row;
  // Every result is read, also after the caller stopped or a failure, so the
  // connection is ready for the next statement.
  while (PGresult* raw = PQgetResult(connection_)) {
    const Result result(raw);
    const ExecStatusType status = PQresultStatus(raw);
    if (status == PGRES_SINGLE_TUPLE) {
      if (!wanted) continue;
      const int columns = PQnfields(raw);
      row.assign(static_cast<std::size_t>(columns), SqlValue{});
      for (int c = 0; c < columns; ++c) row[static_cast<std::size_t>(c)] = valueAt(raw, 0, c);
      wanted = onRow(row);
    } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && reason.empty()) {
      reason = trimmedMessage(PQresultErrorMessage(raw));
      const char* code = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
      state = code == nullptr ? "" : code;
    }
  }
  if (!reason.empty()) return fail(error, reason, state.c_str());
  lastState_.clear();
  return true;
}

bool PgConnection::transaction(const std::function<bool()>& work, std::string* error,
                               std::string_view begin) {
  if (!exec(begin, error)) return false;
  bool done = false;
  try {
    done = work();
  } catch (...) {
    exec("ROLLBACK");
    throw;
  }
  if (!done) {
    const std::string state = lastState_;
    exec("ROLLBACK");
    lastState_ = state;
    if (error != nullptr && error->empty()) *error = "rolled back";
    return false;
  }
  // A transaction that failed on the way ends in a rollback even when asked
  // to commit: PostgreSQL answers such a COMMIT with ROLLBACK.
  const Result result(PQexec(connection_, "COMMIT"));
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK ||
      std::string_view(PQcmdStatus(result.get())) != "COMMIT") {
    fail(error, "not committed: " + trimmedMessage(PQerrorMessage(connection_)),
         PQresultErrorField(result.get(), PG_DIAG_SQLSTATE));
    exec("ROLLBACK");
    return false;
  }
  return true;
}

}  // namespace pelmora
