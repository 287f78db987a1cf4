// The inventory on PostgreSQL, against the test cluster that ctest starts:
// its tables, the group counts under concurrent writers, and copies between a
// file and a database both ways.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <thread>

#include "cli_runner.h"
#include "reports/expiry_reminder.h"
#include "store/inventory_copy.h"
#include "store/pg_connection.h"
#include "store/pg_schema.h"
#include "store/settings_store.h"
#include "test_db.h"

namespace pelmora::testing {
namespace {

const Date kToday{std::chrono::year{2024}, std::chrono::month{3}, std::chrono::day{15}};

// A new empty database of the test cluster for each test, dropped after it.
class PostgresTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    const char* host = std::getenv("PELMORA_TEST_POSTGRES_HOST");
    ASSERT_NE(host, nullptr) << "ctest starts the cluster and names it";
    host_ = host;
    static int made = 0;
    name_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    std::string error;
    ASSERT_TRUE(admin_.open(address("postgres"), &error)) << error;
    ASSERT_TRUE(admin_.exec("CREATE DATABASE " + name_, &error)) << error;
  }
  void TearDown() override {
    admin_.exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    DatabaseTest::TearDown();
  }
  std::string address(const std::string& database) const {
    return "postgresql://pelmora@/" + database + "?host=" + host_;
  }
  std::string inventory() const { return address(name_); }
  std::unique_ptr<PgConnection> connect() {
    auto connection = std::make_unique<PgConnection>();
    std::string error;
    EXPECT_TRUE(connection->open(inventory(), &error)) << error;
    return connection;
  }
  // Every row of a table of a file, in a fixed order, as texts.
  std::vector<std::string> fileRows(DomainDatabase& db, const std::string& sql) {
    std::vector<std::string> rows;
    EXPECT_TRUE(db.query(sql, {}, [&](const SqlRow& row) {
      std::string line;
      for (int c = 0; c < row.columnCount(); ++c) line += row.asText(c) + "|";
      rows.push_back(line);
    }));
    return rows;
  }

  std::string host_;
  std::string name_;
  PgConnection admin_;
};

TEST_F(PostgresTest, AnInventoryGoesToTheServerAndBackUnchanged) {
  add({makeDomain("a.com", {{DomainField::Registrar, "西数"},
                            {DomainField::ExpiresOn, "2027-01-02"},
                            {DomainField::RenewalCost, "69.5"},
                            {DomainField::AskingPrice, "1e15"},
                            {DomainField::Note, "多行\n备注 '引号' ?"}}),
       makeDomain("中文域名.cn",
                  {{DomainField::FinalPrice, "0.1"}, {DomainField::SoldOn, "2026-05-06"}}),
       makeDomain("B.net")});
  addEntry("注册商", "西数", 2);
  addEntry("注册商", "爱名", 1);
  ASSERT_TRUE(SettingsStore(db()).write(kSettingCustomTitle, "我的"));
  auto due =
      listExpiring(db(), Date{std::chrono::year{2027}, std::chrono::month{1}, std::chrono::day{1}});
  ASSERT_TRUE(due &&
              rememberRemindersGiven(db(), *due, ReminderSource::Command, "2027-01-01 08:00:00"));
  db_.reset();

  const auto there = copyInventory(dbPath().string(), inventory());
  ASSERT_TRUE(there) << there.error();
  EXPECT_EQ(there->domains, 3);
  EXPECT_EQ(there->listEntries, 2);
  EXPECT_EQ(there->settings, static_cast<std::int64_t>(kSettingKeys.size()));
  EXPECT_EQ(there->reminders, 1);
  // Names compare without case on the server too, and the counts are there.
  std::int64_t found = 0;
  ASSERT_TRUE(
      connect()->query("SELECT count(*) FROM 域名 WHERE 域名='A.COM'", {}, [&](const PgRow& row) {
        found = std::get<std::int64_t>(row[0]);
        return true;
      }));
  EXPECT_EQ(found, 1);

  const std::string back = folder_.file("back.mdb").string();
  const auto returned = copyInventory(inventory(), back);
  ASSERT_TRUE(returned) << returned.error();
  EXPECT_EQ(returned->checksum, there->checksum);
  auto original = openCurrentDatabase(dbPath());
  auto copy = openCurrentDatabase(back);
  for (const std::string& sql :
       {"SELECT " + domainColumnListWithLookup() + " FROM 域名 ORDER BY id",
        std::string("SELECT * FROM 注册商 ORDER BY 排序"),
        std::string("SELECT * FROM 设置 ORDER BY 属性"), std::string("SELECT * FROM 已提醒"),
        std::string("SELECT * FROM 分组计数 ORDER BY 列, 名称")}) {
    EXPECT_EQ(fileRows(*copy, sql), fileRows(*original, sql)) << sql;
  }
  // New ids go on above the copied ones on both stores.
  ASSERT_TRUE(connect()->execute("INSERT INTO 域名(域名) VALUES ('new.com')", {}));
  const auto id = copy->scalar("SELECT max(id) FROM 域名");
  ASSERT_TRUE(copy->run("INSERT INTO 域名(域名) VALUES ('new.com')"));
  EXPECT_GT(std::get<std::int64_t>(*copy->scalar("SELECT id FROM 域名 WHERE 域名='new.com'")),
            std::get<std::int64_t>(*id));
}

TEST_F(PostgresTest, ACopyIntoAnInventoryWithDomainsOrOfBadTextChangesNothing) {
  add({makeDomain("a.com")});
  ASSERT_TRUE(copyInventory(dbPath().string(), inventory()));
  const auto again = copyInventory(dbPath().string(), inventory());
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().find("already holds 1 domains"), std::string::npos) << again.error();

  // Bytes that are not UTF-8 cannot go to the server: the error says where,
  // and the new database stays empty.
  ASSERT_TRUE(db().run("INSERT INTO 域名(域名) VALUES (CAST(X'61FF2E636F6D' AS TEXT))"));
  ASSERT_TRUE(admin_.exec("CREATE DATABASE " + name_ + "_b"));
  const std::string second = address(name_ + "_b");
  const auto bad = copyInventory(dbPath().string(), second);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("域名"), std::string::npos) << bad.error();
  PgConnection target;
  ASSERT_TRUE(target.open(second, nullptr));
  std::int64_t rows = -1;
  ASSERT_TRUE(target.query("SELECT count(*) FROM 域名", {}, [&](const PgRow& row) {
    rows = std::get<std::int64_t>(row[0]);
    return true;
  }));
  EXPECT_EQ(rows, 0);
  admin_.exec("DROP DATABASE " + name_ + "_b WITH (FORCE)");
}

TEST_F(PostgresTest, TheCommandCopiesAndWritingCommandsRefuseAnAddressForNow) {
  add({makeDomain("a.com"), makeDomain("b.com")});
  db_.reset();
  const auto [code, output] =
      runCli("copy --from " + dbPath().string() + " --to '" + inventory() + "'");
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("已复制 2 个域名"), std::string::npos) << output;
  EXPECT_NE(output.find("每行校验一致"), std::string::npos) << output;
  // The password is not repeated; nothing named like the address is made.
  const std::string withPassword = "postgresql://pelmora:secret@/" + name_ + "?host=" + host_;
  const auto [addCode, addOutput] = runCli("--db '" + withPassword + "' add --file /dev/null");
  EXPECT_EQ(addCode, 2);
  EXPECT_NE(addOutput.find("commands that write do not work"), std::string::npos) << addOutput;
  EXPECT_EQ(addOutput.find("secret"), std::string::npos) << addOutput;
  EXPECT_FALSE(std::filesystem::exists("postgresql:"));
  // A database without the inventory is not read as an empty one.
  const auto [emptyCode, emptyOutput] = runCli("--db '" + address("postgres") + "' list");
  EXPECT_EQ(emptyCode, 2);
  EXPECT_NE(emptyOutput.find("holds no inventory"), std::string::npos) << emptyOutput;
}

// What the reading commands print is the same from either store.
TEST_F(PostgresTest, EveryReadingCommandPrintsTheSameFromBothStores) {
  std::mt19937 random(11);
  const std::vector<std::string> registrars{"西数", "爱名", "ABC", "abc", "-"};
  const std::vector<std::string> notes{"", "急售 议价", "100%", "a_b", "Äbc", "c\\d"};
  std::vector<DomainRecord> records;
  for (int i = 0; i < 120; ++i) {
    const bool dated = i % 9 != 0;
    const bool sold = i % 6 == 0;
    records.push_back(makeDomain(
        (i % 4 == 0 ? "X" : "x") + std::to_string(i * 37 % 1000) + (i % 3 == 0 ? ".com" : ".cn"),
        {{DomainField::Registrar, registrars[random() % registrars.size()]},
         {DomainField::ExpiresOn,
          dated ? formatDate(addDays(kToday, static_cast<int>(random() % 900) - 200)) : ""},
         {DomainField::PurchasedOn, formatDate(addDays(kToday, -static_cast<int>(random() % 700)))},
         {DomainField::OneTimeCost, std::to_string(random() % 300) + ".25"},
         {DomainField::RenewalCost, std::to_string(random() % 90)},
         {DomainField::FinalPrice, sold ? std::to_string(200 + random() % 800) : "0"},
         {DomainField::SoldOn,
          sold ? formatDate(addDays(kToday, -static_cast<int>(random() % 400))) : ""},
         {DomainField::Note, notes[random() % notes.size()]}}));
  }
  add(records);
  db_.reset();
  ASSERT_TRUE(copyInventory(dbPath().string(), inventory()));
  const std::string today = "PELMORA_TODAY=" + formatDate(kToday) + " ";
  for (const std::string args :
       {"list --all", "list --page 2 --page-size 7 --sort 到期时间 --order asc",
        "list --all --sort 注册商 --order desc", "list --all --sort 备注 --order asc",
        "list --all --sort 域名 --order asc", "list --all --registrar abc",
        "list --all --name x1 --name-match 开头", "list --all --note 议价", "list --all --note %",
        "list --all --sold 已出售 --format json", "expiring", "expiring --domains --format csv",
        "report --from 2023-01-01 --to 2024-12-31 --unit 月", "forecast --months 24",
        "forecast --by 后缀 --format json", "coverage"}) {
    const auto file =
        runProgramAs(today, PELMORA_CLI_PATH, "--db " + dbPath().string() + " " + args);
    const auto server = runProgramAs(today, PELMORA_CLI_PATH, "--db '" + inventory() + "' " + args);
    EXPECT_EQ(file.first, 0) << args << "\n" << file.second;
    EXPECT_EQ(server, file) << args;
  }
}

TEST_F(PostgresTest, GroupCountsStayExactUnderConcurrentWriters) {
  ASSERT_TRUE(preparePgInventory(*connect()));
  const auto writer = [this](int which) {
    auto connection = connect();
    for (int i = 0; i < 150; ++i) {
      const std::string name = "w" + std::to_string(which) + "-" + std::to_string(i) + ".com";
      const std::string registrar = i % 3 == 0 ? "西数" : "爱名";
      ASSERT_TRUE(connection->execute("INSERT INTO 域名(域名, 注册商, 后缀) VALUES ($1, $2, 'com')",
                                      {name, registrar}));
      if (i % 5 == 0) {
        ASSERT_TRUE(connection->execute("UPDATE 域名 SET 注册商='易名' WHERE 域名=$1", {name}));
      }
      if (i % 7 == 0) {
        ASSERT_TRUE(connection->execute("DELETE FROM 域名 WHERE 域名=$1", {name}));
      }
    }
  };
  std::thread first(writer, 1), second(writer, 2), third(writer, 3);
  first.join();
  second.join();
  third.join();
  std::vector<std::string> kept, counted;
  auto reader = connect();
  ASSERT_TRUE(reader->query("SELECT 名称 || '=' || 数量 FROM 分组计数 WHERE 列='注册商' ORDER BY 1",
                            {}, [&](const PgRow& row) {
                              kept.push_back(std::get<std::string>(row[0]));
                              return true;
                            }));
  ASSERT_TRUE(reader->query("SELECT 注册商 || '=' || count(*) FROM 域名 GROUP BY 注册商 ORDER BY 1",
                            {}, [&](const PgRow& row) {
                              counted.push_back(std::get<std::string>(row[0]));
                              return true;
                            }));
  EXPECT_EQ(kept, counted);
  EXPECT_EQ(kept.size(), 3u);
}

}  // namespace
}  // namespace pelmora::testing
