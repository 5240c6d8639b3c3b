#include "automation_ipc/endpoint.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "core/json/codec_io.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"

namespace quillet::automation_ipc {
namespace {

namespace fs = std::filesystem;

TEST(AutomationEndpoint, SerializesOneCompactObjectInFieldOrder) {
  const Endpoint endpoint{2, "6f1c0b1e-2a55-4a8e-9f0d-3d1f6f2b9a10", std::string(64, 'a'), "/run/user/1000/qlt-1000-x/api.sock"};
  auto bytes = serialize_automation_endpoint(endpoint);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, R"({"api_version":2,"instance_id":"6f1c0b1e-2a55-4a8e-9f0d-3d1f6f2b9a10","profile_id":")" +
                        std::string(64, 'a') + R"(","address":"/run/user/1000/qlt-1000-x/api.sock"})");
}

TEST(AutomationEndpoint, EscapedAddressReadsBackUnchanged) {
  const Endpoint endpoint{2, "id", "p", "/tmp/we\"ird\\dir/\n/api.sock"};
  auto bytes = serialize_automation_endpoint(endpoint);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_NE(bytes->find(R"(we\"ird\\dir/\n/api.sock)"), std::string::npos) << *bytes;
  EXPECT_EQ(bytes->find('\n'), std::string::npos);
  auto back = core::json::decode_text<Endpoint>(*bytes);
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(*back, endpoint);
}

TEST(AutomationEndpoint, IdentityIsTheLastRecordedWhileTheDataDirectoryStaysTheSame) {
  const quillet::test_support::TempDir temp("endpoint");
  const fs::path& root = temp.path();
  fs::create_directories(root / "a");
  fs::create_directories(root / "b");
  quillet::test_support::EnvGuard env("QUILLET_DATA_DIR", (root / "a").string());

  record_automation_endpoint_identity((root / "a").string(), Endpoint{2, "first", "p1", "/s1"});
  record_automation_endpoint_identity((root / "a").string(), Endpoint{2, "second", "p2", "/s2"});
  auto identity = current_automation_endpoint_identity();
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(*identity, (EndpointIdentity{(root / "a").string(), "p2", "second", 2}));

  env.set("QUILLET_DATA_DIR", (root / "b").string());
  EXPECT_FALSE(current_automation_endpoint_identity().has_value());
}

// The data directory in use is compared with the recorded one after both are canonical: another way to the same
// folder keeps the identity, a removed folder loses it, and a new folder at the same path has it again.
TEST(AutomationEndpoint, IdentityFollowsTheCanonicalDataDirectory) {
  const quillet::test_support::TempDir temp("endpoint-canonical");
  const fs::path data = temp.path() / "data";
  fs::create_directories(data);
  fs::create_directory_symlink(data, temp.path() / "link");
  quillet::test_support::EnvGuard env("QUILLET_DATA_DIR", data.string());
  record_automation_endpoint_identity(fs::canonical(data).string(), Endpoint{2, "run", "p", "/s"});

  struct Case {
    const char* name;
    std::function<void()> arrange;
    fs::path data_dir;
    bool identity;
  };
  const Case cases[] = {
      {"the recorded folder", [] {}, data, true},
      {"through a link", [] {}, temp.path() / "link", true},
      {"through dot-dot", [] {}, temp.path() / "link" / ".." / "data", true},
      {"removed", [&] { fs::remove(data); }, data, false},
      {"another folder at the same path", [&] { fs::create_directory(data); }, data, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    env.set("QUILLET_DATA_DIR", c.data_dir.string());
    auto identity = current_automation_endpoint_identity();
    ASSERT_EQ(identity.has_value(), c.identity);
    if (identity) {
      EXPECT_EQ(identity->instance_id, "run");
    }
  }
}

}  // namespace
}  // namespace quillet::automation_ipc
