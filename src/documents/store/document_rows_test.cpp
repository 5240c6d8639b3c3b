#include "documents/store/document_rows.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/sqlite.h"

namespace quillet::documents {
namespace {

using nlohmann::json;

class DocumentRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.execute("CREATE TABLE t (id TEXT, k TEXT, a, b DEFAULT 'dflt', PRIMARY KEY (id, k))"));
  }
  core::Result<void> upsert(const json& row, std::string_view columns = "id,k,a,b",
                            std::string_view target = "id,k") {
    return upsert_document_row(db_, "t", columns, row, target);
  }
  // "a|typeof(a)|b" of the row (id, k).
  std::string row(const std::string& id, const std::string& k = "x") {
    auto st = db_.prepare("SELECT quote(a) || '|' || typeof(a) || '|' || quote(b) FROM t WHERE id=?1 AND k=?2");
    EXPECT_TRUE(st->bind_all(id, k).has_value());
    auto found = st->query_one([](const core::Statement& r) { return r.column_text(0); });
    return found.has_value() && found->has_value() ? **found : "<none>";
  }

  core::Connection db_ = std::move(*core::Connection::open(":memory:"));
};

TEST_F(DocumentRows, ValuesBecomeSqlValues) {
  struct Case {
    const char* name;
    json value;
    const char* stored;
  };
  const Case cases[] = {
      {"null", nullptr, "NULL|null|'dflt'"},
      {"true", true, "1|integer|'dflt'"},
      {"false", false, "0|integer|'dflt'"},
      {"negative", -1, "-1|integer|'dflt'"},
      {"largest signed", 9223372036854775807LL, "9223372036854775807|integer|'dflt'"},
      {"beyond signed", 18446744073709551615ULL, "1.84467440737095516156e+19|real|'dflt'"},
      {"fraction", 1.5, "1.5|real|'dflt'"},
      {"text", "é", "'é'|text|'dflt'"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(upsert({{"id", k.name}, {"k", "x"}, {"a", k.value}, {"unlisted", 1}}).has_value());
    EXPECT_EQ(row(k.name), k.stored);
  }
}

TEST_F(DocumentRows, UpdatesOnlyTheColumnsTheObjectCarries) {
  ASSERT_TRUE(upsert({{"id", "r"}, {"k", "x"}, {"a", 1}, {"b", 2}}).has_value());
  ASSERT_TRUE(upsert({{"b", 3}, {"k", "x"}, {"id", "r"}}).has_value());
  EXPECT_EQ(row("r"), "1|integer|3");
  ASSERT_TRUE(upsert({{"id", "r"}, {"k", "x"}, {"a", nullptr}}).has_value());
  EXPECT_EQ(row("r"), "NULL|null|3");
  // Only key columns: the existing row stays (DO NOTHING), a new one is inserted with defaults.
  ASSERT_TRUE(upsert({{"id", "r"}, {"k", "x"}}).has_value());
  EXPECT_EQ(row("r"), "NULL|null|3");
  ASSERT_TRUE(upsert({{"id", "r"}, {"k", "y"}}).has_value());
  EXPECT_EQ(row("r", "y"), "NULL|null|'dflt'");
  // Names compare exactly: " a" after a comma is not "a".
  ASSERT_TRUE(upsert({{"id", "s"}, {"k", "x"}, {"a", 1}}, "id,k, a").has_value());
  EXPECT_EQ(row("s"), "NULL|null|'dflt'");
}

TEST_F(DocumentRows, Refusals) {
  struct Case {
    const char* name;
    json value;
    std::string message;
  };
  const Case cases[] = {
      {"not an object", json::array({1}), "Expected document object"},
      {"none of the columns", {{"other", 1}}, "Missing document fields"},
      {"an array value", {{"id", "q"}, {"k", "x"}, {"b", json::array()}}, "Unexpected structured value in b"},
      {"an object value", {{"id", "q"}, {"k", "x"}, {"a", json::object()}}, "Unexpected structured value in a"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto done = upsert(k.value);
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().full_text(), k.message);
  }
  EXPECT_EQ(row("q"), "<none>");
  // Database errors come back as they are.
  auto done = upsert_document_row(db_, "missing_table", "id", {{"id", "q"}}, "id");
  ASSERT_FALSE(done.has_value());
  EXPECT_NE(done.error().full_text().find("no such table"), std::string::npos) << done.error().full_text();
}

TEST(JsonArrayField, TheMemberMustBeAnArray) {
  const json value = {{"list", json::array({1})}, {"object", json::object()}};
  ASSERT_TRUE(json_array_field(value, "list").has_value());
  EXPECT_EQ((*json_array_field(value, "list").value()).size(), 1u);
  for (const char* key : {"object", "absent"}) {
    auto found = json_array_field(value, key);
    ASSERT_FALSE(found.has_value());
    EXPECT_EQ(found.error().full_text(), std::string("Missing ") + key);
  }
  EXPECT_FALSE(json_array_field(json::array(), "list").has_value());
}

}  // namespace
}  // namespace quillet::documents
