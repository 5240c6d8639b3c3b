#include "application_api/generic_read.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application_api/document_commit.h"
#include "application_api/test_support/api_refusals.h"
#include "automation_access/client_access_lock.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "documents/store/store.h"
#include "memos/migrations/driver.h"

namespace quillet::application_api {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::carried_api_error;

// The steps run in this order because the process has one application database, opened once.
TEST(GenericReadOperation, ReachesTheReadOnlyPastBothGates) {
  const quillet::test_support::TempDir temp("generic-read");
  fs::create_directories(temp / "a");
  fs::create_directories(temp / "b");
  quillet::test_support::EnvGuard env("QUILLET_DATA_DIR", (temp / "a").string());
  db::install_document_store_hooks(document_store_hooks());
  db::set_schema_bootstrap(static_cast<db::SchemaBootstrap>(&memos::bootstrap_schema));
  const core::ApiError unknown_read =
      core::ApiError::make(core::ErrorCode::Forbidden, "Unknown read operation", false);

  auto read = [](const automation_access::ApiRequestContext& context) {
    auto outcome = generic_read_operation(context, "no.such_read", json{{"limit", 1}});
    EXPECT_EQ(automation_access::client_access_lock().shares_held(), 0u);
    EXPECT_FALSE(outcome.has_value());
    return outcome ? core::ApiError{} : carried_api_error(outcome.error());
  };

  {
    SCOPED_TRACE("document store not opened");
    EXPECT_EQ(read(test_support::internal_caller()), test_support::generic_failure());
  }
  ASSERT_TRUE(documents::open_document_store().has_value());
  if (!db::app_database().is_open()) {
    SCOPED_TRACE("database not opened");
    EXPECT_EQ(read(test_support::internal_caller()), test_support::generic_failure());
  }
  ASSERT_TRUE(db::init().has_value());
  {
    SCOPED_TRACE("both ready: the read dispatcher answers");
    EXPECT_EQ(read(test_support::internal_caller()), unknown_read);
  }
  {
    SCOPED_TRACE("an outside client without a grant is refused by the gate first");
    EXPECT_EQ(read(test_support::outside_caller("gone", true)),
              test_support::forbidden(test_support::kAccessRevoked));
  }
  {
    SCOPED_TRACE("a pending document commit is replayed on the way");
    mark_document_commit_pending();
    EXPECT_EQ(read(test_support::internal_caller()), unknown_read);
    EXPECT_FALSE(document_commit_pending());
  }
  env.set("QUILLET_DATA_DIR", (temp / "b").string());
  {
    SCOPED_TRACE("the data directory is no longer the store's");
    EXPECT_EQ(read(test_support::internal_caller()), test_support::generic_failure());
  }
}

}  // namespace
}  // namespace quillet::application_api
