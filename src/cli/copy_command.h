#pragma once

#include "cli/command.h"

namespace pelmora::cli {

// `copy --from LOCATION --to LOCATION`: the whole inventory from a file or a
// PostgreSQL database into an empty one, checked row by row before it commits.
CommandRun declareCopy(CLI::App& command);

}  // namespace pelmora::cli
