#include "application_api/api_entry.h"

#include <atomic>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application_api_types/catalogue.h"
#include "automation_access/access_grants.h"
#include "core/api_error.h"
#include "core/json/codec_io.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "application_api/test_support/api_refusals.h"

namespace quillet::application_api {
namespace {

namespace fs = std::filesystem;
using automation_access::client_access_lock;
using automation_access::Grant;
using automation_access::Grants;
using nlohmann::json;
using namespace test_support;  // NOLINT: the refusal texts and helpers

// A data directory of the test's own whose access file the test writes.
class GateFolder : public ::testing::Test {
 protected:
  void write_access_file(const std::optional<std::string>& bytes) const {
    fs::remove(data_.path() / automation_access::kAccessFileName);
    if (bytes) std::ofstream(data_.path() / automation_access::kAccessFileName, std::ios::binary) << *bytes;
  }

  quillet::test_support::TempDir data_{"api-gate"};
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", data_.path().string()};
};

TEST(FindCatalogueOperation, ARefusedIdIsRefusedBeforeTheReadOnlyRight) {
  struct Case {
    bool read_only;
    std::string id;
    const char* refusal;  // null: found
  };
  const std::vector<Case> cases = {
      {false, "memos.list", nullptr},
      {true, "memos.list", nullptr},
      {false, "memos.create", nullptr},
      {true, "memos.create", kReadOnlyClient},
      {true, "processing.start", kReadOnlyClient},  // "execute" like "write"
      {true, "no.such_operation", kOutsideCatalogue},
      {false, "no.such_operation", kOutsideCatalogue},
      {false, "", kOutsideCatalogue},
      {false, "MEMOS.LIST", kOutsideCatalogue},
      {false, "memos.list ", kOutsideCatalogue},
      {false, " memos.list", kOutsideCatalogue},
      {false, std::string("memos.list\0", 11), kOutsideCatalogue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + (c.read_only ? " (read-only)" : ""));
    auto found = find_catalogue_operation(c.read_only, c.id);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->id, c.id);
    } else {
      ASSERT_FALSE(found.has_value());
      EXPECT_EQ(carried_api_error(found.error()), forbidden(c.refusal));
    }
  }
}

TEST(FindCatalogueOperation, AReadOnlyClientMayRunEveryReadAndNothingElse) {
  for (const auto& descriptor : application_api_types::operation_catalogue()) {
    SCOPED_TRACE(descriptor.id);
    auto found = find_catalogue_operation(true, descriptor.id);
    EXPECT_EQ(found.has_value(), descriptor.effect == application_api_types::Effect::Read);
    EXPECT_TRUE(find_catalogue_operation(false, descriptor.id).has_value());
  }
}

std::string access_file(bool enabled, const std::vector<std::string>& client_ids) {
  Grants grants{enabled, {}};
  for (const std::string& id : client_ids) grants.clients.push_back(Grant{id, std::string(64, '0'), true});
  return core::json::to_text(grants);
}

TEST_F(GateFolder, AdmitsInternalCallersAndGrantedClients) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::string client_id;
    const char* refusal;  // null: admitted
  };
  const std::vector<Case> cases = {
      {"internal caller, no file", std::nullopt, "internal:native-ui", nullptr},
      {"internal caller, corrupt file", "{", "internal:agent-run", nullptr},
      {"internal caller, access off", access_file(false, {}), "internal:native-ui", nullptr},
      {"bare reserved prefix (nine bytes)", std::nullopt, "internal:", nullptr},
      {"eight bytes are an ordinary id", std::nullopt, "internal", kAccessRevoked},
      {"eight bytes, granted", access_file(true, {"internal"}), "internal", nullptr},
      {"granted client (read-only grants pass the gate)", access_file(true, {"a", "b"}), "b", nullptr},
      {"access off", access_file(false, {"a"}), "a", kAccessRevoked},
      {"not among the grants", access_file(true, {"a"}), "c", kAccessRevoked},
      {"id compared exactly", access_file(true, {"a"}), "A", kAccessRevoked},
      {"no file", std::nullopt, "a", kAccessRevoked},
      {"corrupt file", "{\"enabled\":true}", "a", kAccessUnavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_access_file(c.file);
    auto hold = authorize_api_client(c.client_id);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(hold.has_value());
      EXPECT_TRUE(hold->held());
      EXPECT_EQ(client_access_lock().shares_held(), 1u);
    } else {
      ASSERT_FALSE(hold.has_value());
      EXPECT_EQ(carried_api_error(hold.error()), forbidden(c.refusal));
      EXPECT_EQ(client_access_lock().shares_held(), 0u);
    }
  }
}

TEST_F(GateFolder, RevokingWaitsForTheRunningOperationWhichMayGateAgain) {
  write_access_file(access_file(true, {"a"}));
  auto hold = authorize_api_client("a");
  ASSERT_TRUE(hold.has_value());

  std::atomic<bool> revoked{false};
  std::thread revoke([&] {
    auto exclusive = client_access_lock().lock_exclusive();
    ASSERT_TRUE(automation_access::save_access_grants(Grants{true, {}}).has_value());
    revoked = true;
  });
  while (client_access_lock().waiting_writers() == 0) std::this_thread::yield();

  // The operation gates a second time on its own thread while the revocation waits: admitted, no deadlock.
  auto again = authorize_api_client("a");
  ASSERT_TRUE(again.has_value());
  again->release();
  EXPECT_FALSE(revoked);

  hold->release();
  revoke.join();
  EXPECT_TRUE(revoked);
  auto after = authorize_api_client("a");
  ASSERT_FALSE(after.has_value());
  EXPECT_EQ(carried_api_error(after.error()), forbidden(kAccessRevoked));
}

}  // namespace
}  // namespace quillet::application_api
