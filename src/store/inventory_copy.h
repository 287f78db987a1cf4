#pragma once

// Moving an inventory between stores: a domain.mdb file and a PostgreSQL
// database, either way (or file to file, database to database). Every domain
// (with its id), the three lists, the settings and the reminders given are
// copied in one transaction of the target, read from one snapshot of the
// source. Before the target commits, its rows are read back and their count
// and a checksum of every row compared with the source's; any difference
// rolls the whole copy back. The target must hold no domain yet: a new file
// or database is made ready first.

#include <cstdint>
#include <string>

#include "store/schema.h"
#include "support/result.h"

namespace pelmora {

struct CopySummary {
  std::int64_t domains = 0;
  std::int64_t listEntries = 0;  // 注册商, 域名类型 and 自定义分类 together
  std::int64_t settings = 0;
  std::int64_t reminders = 0;
  std::uint64_t checksum = 0;  // of the domain rows, equal on both sides
};

// `from` and `to` are file paths or postgresql:// addresses. `notice` is told
// before an older file is upgraded.
Result<CopySummary> copyInventory(const std::string& from, const std::string& to,
                                  const UpgradeNotice& notice = {});

}  // namespace pelmora
