#include "automation_access/access_grants.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/crypto.h"
#include "core/files.h"
#include "core/test_support/codec_check.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "core/text.h"

namespace quillet::automation_access {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnavailable = "External access is unavailable";
constexpr const char* kRevoked = "Client access is disabled or revoked";

// A data directory of the test's own, made the process's data directory for the test's length.
class AccessFileFolder : public ::testing::Test {
 protected:
  void write_access_file(const std::string& bytes) const {
    std::ofstream(data_.path() / kAccessFileName, std::ios::binary) << bytes;
  }
  std::string read_access_file() const { return core::read_regular_file(data_.path() / kAccessFileName).value(); }

  test_support::TempDir data_{"access-grants"};
  test_support::EnvGuard env_{"QUILLET_DATA_DIR", data_.path().string()};
};

const std::string kTokenA = "token-of-client-a";
const std::string kDigestA = core::sha256_hex(kTokenA);
const std::string kDigestB = core::sha256_hex("token-of-client-b");

std::string grant_json(const std::string& id, const std::string& digest, bool read_only) {
  return core::concat({R"({"client_id":")", id, R"(","token_digest":")", digest, R"(","read_only":)",
                       read_only ? "true" : "false", "}"});
}

TEST(AccessGrantsTypes, RoundTripWithEveryMemberDescribed) {
  test_support::expect_round_trip(Grant{"c", "d", true});
  test_support::expect_round_trip(Grants{true, {Grant{"c", "d", true}}});
}

TEST_F(AccessFileFolder, ReadsTheFileUnderItsTolerantRules) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // none: no file
    std::optional<Grants> expected;   // none: a failure
  };
  const Grant a{"a", kDigestA, false};
  const std::vector<Case> cases = {
      {"missing file: access off, nobody paired", std::nullopt, Grants{}},
      {"enabled with no clients", R"({"enabled":true,"clients":[]})", Grants{true, {}}},
      {"one grant", core::concat({R"({"enabled":true,"clients":[)", grant_json("a", kDigestA, false), "]}"}),
       Grants{true, {a}}},
      {"keys in any order, white space around",
       core::concat({" \n{\"clients\":[", grant_json("a", kDigestA, false), "],\"enabled\":false} \n"}),
       Grants{false, {a}}},
      {"unknown keys skipped in both records",
       core::concat({R"({"version":3,"enabled":true,"clients":[{"label":"x","client_id":"a","token_digest":")",
                     kDigestA, R"(","read_only":false,"extra":{"k":[1]}}]})"}),
       Grants{true, {a}}},
      {"array forms in key order", core::concat({R"([true,[["a",")", kDigestA, R"(",false]]])"}), Grants{true, {a}}},
      {"missing clients", R"({"enabled":true})", std::nullopt},
      {"missing read_only in a grant", R"({"enabled":true,"clients":[{"client_id":"a","token_digest":"d"}]})",
       std::nullopt},
      {"enabled as a string", R"({"enabled":"true","clients":[]})", std::nullopt},
      {"repeated key", R"({"enabled":true,"enabled":true,"clients":[]})", std::nullopt},
      {"trailing data", R"({"enabled":true,"clients":[]}x)", std::nullopt},
      {"empty file", "", std::nullopt},
      {"not JSON", "enabled=true", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(data_.path() / kAccessFileName);
    if (c.file) write_access_file(*c.file);
    auto grants = load_access_grants();
    if (c.expected) {
      ASSERT_TRUE(grants.has_value()) << grants.error().full_text();
      EXPECT_EQ(*grants, *c.expected);
    } else {
      EXPECT_FALSE(grants.has_value());
    }
  }
}

TEST_F(AccessFileFolder, AFolderInPlaceOfTheFileIsAReadFailureNotAMissingFile) {
  fs::create_directory(data_.path() / kAccessFileName);
  EXPECT_FALSE(load_access_grants().has_value());
}

TEST_F(AccessFileFolder, SavesCompactOwnerOnlyInTableKeyOrder) {
  const Grants grants{true, {Grant{"a", kDigestA, true}, Grant{"b", kDigestB, false}}};
  ASSERT_TRUE(save_access_grants(grants).has_value());
  EXPECT_EQ(read_access_file(), core::concat({R"({"enabled":true,"clients":[)", grant_json("a", kDigestA, true), ",",
                                              grant_json("b", kDigestB, false), "]}"}));
  struct stat st {};
  ASSERT_EQ(::stat((data_.path() / kAccessFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(load_access_grants().value(), grants);

  ASSERT_TRUE(save_access_grants(Grants{}).has_value());
  EXPECT_EQ(read_access_file(), R"({"enabled":false,"clients":[]})");
}

TEST(TokenDigestMatch, EqualLengthAndBytesOnly) {
  struct Case {
    const char* stored;
    const char* computed;
    bool matches;
  };
  const Case cases[] = {
      {"", "", true},        {"abc", "abc", true}, {"abc", "abd", false}, {"xbc", "abc", false},
      {"abc", "abcd", false}, {"abcd", "abc", false}, {"ABC", "abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(core::concat({c.stored, " / ", c.computed}));
    EXPECT_EQ(token_digest_matches(c.stored, c.computed), c.matches);
  }
}

TEST_F(AccessFileFolder, ChecksACredentialAgainstTheFile) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    Credential credential;
    std::optional<bool> read_only;  // set: admitted with this right; none: refused with `message`
    const char* message;
  };
  auto file = [](bool enabled, std::initializer_list<std::string_view> grants) {
    std::string text = core::concat({R"({"enabled":)", enabled ? "true" : "false", R"(,"clients":[)"});
    bool first = true;
    for (std::string_view g : grants) {
      if (!first) text += ",";
      text += g;
      first = false;
    }
    return text + "]}";
  };
  std::string token_last_changed = kTokenA;
  token_last_changed.back() = 'B';
  std::string upper_digest = kDigestA;
  for (char& ch : upper_digest) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::vector<Case> cases = {
      {"no file", std::nullopt, {"a", kTokenA}, std::nullopt, kRevoked},
      {"enabled, nobody paired", file(true, {}), {"a", kTokenA}, std::nullopt, kRevoked},
      {"full grant", file(true, {grant_json("a", kDigestA, false)}), {"a", kTokenA}, false, nullptr},
      {"read-only grant", file(true, {grant_json("a", kDigestA, true)}), {"a", kTokenA}, true, nullptr},
      {"access off", file(false, {grant_json("a", kDigestA, false)}), {"a", kTokenA}, std::nullopt, kRevoked},
      {"unknown client id", file(true, {grant_json("a", kDigestA, false)}), {"b", kTokenA}, std::nullopt, kRevoked},
      {"client id differs in case", file(true, {grant_json("a", kDigestA, false)}), {"A", kTokenA}, std::nullopt,
       kRevoked},
      {"token differs in its last character", file(true, {grant_json("a", kDigestA, false)}),
       {"a", token_last_changed}, std::nullopt, kRevoked},
      {"digest stored in upper case", file(true, {grant_json("a", upper_digest, false)}), {"a", kTokenA},
       std::nullopt, kRevoked},
      {"first grant with a matching digest decides",
       file(true, {grant_json("a", kDigestB, false), grant_json("a", kDigestA, true), grant_json("a", kDigestA, false)}),
       {"a", kTokenA}, true, nullptr},
      {"access off refuses every grant of the id",
       file(false, {grant_json("a", kDigestB, false), grant_json("a", kDigestA, true)}), {"a", kTokenA},
       std::nullopt, kRevoked},
      {"extra keys are ignored",
       core::concat({R"({"x":1,"enabled":true,"clients":[{"client_id":"a","y":null,"token_digest":")", kDigestA,
                     R"(","read_only":false}]})"}),
       {"a", kTokenA}, false, nullptr},
      {"reserved internal id in the file", file(true, {grant_json("internal:native-ui", kDigestA, false)}),
       {"internal:native-ui", kTokenA}, std::nullopt, kRevoked},
      {"bare reserved prefix in the file", file(true, {grant_json("internal:", kDigestA, false)}),
       {"internal:", kTokenA}, std::nullopt, kRevoked},
      {"an id that only looks reserved is an ordinary id", file(true, {grant_json("internal", kDigestA, false)}),
       {"internal", kTokenA}, false, nullptr},
      {"internal grant skipped, later ordinary grant still works",
       file(true, {grant_json("internal:x", kDigestA, false), grant_json("a", kDigestA, false)}), {"a", kTokenA},
       false, nullptr},
      {"clients missing", R"({"enabled":true})", {"a", kTokenA}, std::nullopt, kUnavailable},
      {"enabled as a string", R"({"enabled":"yes","clients":[]})", {"a", kTokenA}, std::nullopt, kUnavailable},
      {"corrupt file", "{", {"a", kTokenA}, std::nullopt, kUnavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(data_.path() / kAccessFileName);
    if (c.file) write_access_file(*c.file);
    auto context = authorize_ipc_client(c.credential);
    if (c.read_only) {
      ASSERT_TRUE(context.has_value()) << context.error().full_text();
      ApiRequestContext expected;
      expected.client_id = c.credential.client_id;
      expected.read_only = *c.read_only;
      expected.automation_caller = true;
      EXPECT_EQ(*context, expected);
    } else {
      ASSERT_FALSE(context.has_value());
      const core::ApiError* error = core::find_api_error(context.error());
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(*error, core::ApiError::make(core::ErrorCode::Forbidden, c.message, false));
    }
  }
}

}  // namespace
}  // namespace quillet::automation_access
