#pragma once

// A thin RAII layer over libpq for the shared inventory on PostgreSQL: one
// connection from a postgresql:// address, statements with every value bound
// ($1, $2, ...), and rows handed over one at a time as typed values, so a
// million rows never sit in memory at once. Passwords come from ~/.pgpass or
// PGPASSWORD as libpq reads them; sslmode and the other options pass through
// the address.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/sqlite_connection.h"

struct pg_conn;

namespace pelmora {

// Whether `location` names a PostgreSQL database (postgresql:// or
// postgres://) rather than a file.
bool isPostgresAddress(std::string_view location);

// The address without its password, for messages.
std::string addressForDisplay(std::string_view address);

// SQL written with ? placeholders (as for SQLite) numbered for PostgreSQL:
// $1, $2, ... in order; a ? inside quotes or a quoted name stays.
std::string numberedPlaceholders(std::string_view sql);

// The store's SQLite statements as PostgreSQL takes them, for what the two
// say differently in the statements the store writes: placeholders (? and
// ?N), index hints (NOT INDEXED, INDEXED BY) dropped, ifnull as coalesce,
// json_each(?) over a JSON array of texts, and NULL keys first in ascending
// order and last in descending order, as SQLite sorts them. total() and
// instr() exist on the server as functions of the inventory's schema.
std::string serverDialect(std::string_view sql);

using PgRow = std::vector<SqlValue>;

class PgConnection {
 public:
  PgConnection() = default;
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  bool open(const std::string& address, std::string* error);
  bool isOpen() const { return connection_ != nullptr; }

  // Runs every statement of a fixed text; no values.
  bool exec(std::string_view sql, std::string* error = nullptr);
  // One statement with its values; the rows it changed, or nullopt with the reason.
  std::optional<std::int64_t> execute(std::string_view sql, const SqlParams& params,
                                      std::string* error = nullptr);
  // Hands each row to `onRow`, which may stop early by returning false (not a
  // failure). Integers come as int64, floating and numeric columns as double,
  // the rest as text; NULL as no value.
  bool query(std::string_view sql, const SqlParams& params,
             const std::function<bool(const PgRow&)>& onRow, std::string* error = nullptr);

  // Runs `work` in one transaction: commits when it returns true, else rolls
  // back. False with the reason when nothing was committed.
  bool transaction(const std::function<bool()>& work, std::string* error = nullptr,
                   std::string_view begin = "BEGIN");

  // SQLSTATE of the last failure ("23505" a duplicate key, ...); empty if none.
  const std::string& lastState() const { return lastState_; }
  // The reason of the last failure.
  const std::string& lastError() const { return lastError_; }

 private:
  bool fail(std::string* error, const std::string& reason, const char* state = nullptr);

  pg_conn* connection_ = nullptr;
  std::string lastState_;
  std::string lastError_;
};

}  // namespace pelmora
