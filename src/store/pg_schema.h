#pragma once

// The inventory's tables on PostgreSQL: the same tables, columns and names as
// in domain.mdb, in PostgreSQL's terms. Names compare without case through
// citext where the file has COLLATE NOCASE; ids are identity columns; dates
// stay yyyy-MM-dd texts (checked by pattern), so they sort and compare as in
// the file; the group counts are kept by PL/pgSQL triggers whose upserts take
// row locks, so they stay exact under concurrent writers. Every domain row
// carries a version (行版本), raised by each change, for edits that must not
// overwrite what another window changed. The schema version is the single row
// of 版本信息.

#include <string>
#include <vector>

#include "store/pg_connection.h"
#include "support/result.h"

namespace pelmora {

// The version a database on PostgreSQL has: 0 when it holds no inventory yet.
Result<int> pgSchemaVersion(PgConnection& connection);

// Makes an empty database an inventory (tables, indexes, triggers, settings
// rows, the starter lists), in one transaction; a database that already is
// one at this version is left as it is. A database of a newer version is
// refused.
Result<void> preparePgInventory(PgConnection& connection);

// The statements that count the groups anew from the domains, for a bulk
// load that ran with the count triggers off.
std::vector<std::string> pgGroupCountRebuild();

}  // namespace pelmora
