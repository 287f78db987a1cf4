#include "cli/copy_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <ostream>

#include "store/inventory_copy.h"
#include "store/pg_connection.h"
#include "support/text_helpers.h"

namespace pelmora::cli {
namespace {

struct CopyOptions {
  std::string from;
  std::string to;
};

std::string shown(const std::string& location) {
  return escapeForTerminal(addressForDisplay(location));
}

}  // namespace

CommandRun declareCopy(CLI::App& command) {
  auto options = std::make_shared<CopyOptions>();
  command.add_option("--from", options->from, "the inventory to copy: a file or postgresql://…")
      ->type_name("LOCATION");
  command.add_option("--to", options->to, "an empty inventory to copy into (made if missing)")
      ->type_name("LOCATION");
  command.callback([options] {
    if (options->from.empty() || options->to.empty()) {
      throw UsageError("give --from and --to (a file path or postgresql://user@host/db)");
    }
  });
  return [options](const CommandContext& context) {
    const auto notice = [&] {
      context.err << "upgrading " << shown(options->from)
                  << " to this version first: a backup is written, and a large file takes a "
                     "minute or more\n"
                  << std::flush;
    };
    const auto copied = copyInventory(options->from, options->to, notice);
    if (!copied) {
      context.err << "pelmora-cli copy: " << escapeForTerminal(copied.error())
                  << "\nnothing was copied\n";
      return 2;
    }
    char checksum[24];
    std::snprintf(checksum, sizeof checksum, "%016llx",
                  static_cast<unsigned long long>(copied->checksum));
    context.out << "已复制 " << copied->domains << " 个域名, " << copied->listEntries
                << " 个列表项, " << copied->settings << " 项设置, " << copied->reminders
                << " 条提醒记录: " << shown(options->from) << " → " << shown(options->to)
                << "\n每行校验一致 (" << checksum << ")\n";
    return 0;
  };
}

}  // namespace pelmora::cli
