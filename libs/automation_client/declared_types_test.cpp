// Every type this module declares on the codec: each member described, and a value comes back the same through
// every reader and writer.
#include <gtest/gtest.h>

#include "automation_client/connection_files.h"
#include "automation_client/protocol.h"
#include "core/test_support/codec_check.h"

namespace quillet::automation_client {
namespace {

TEST(DeclaredTypes, RoundTripWithEveryMemberDescribed) {
  using quillet::test_support::expect_round_trip;
  const Credential credential{"client-1", "token-1"};
  const Transfer transfer{42, std::string(64, 'a')};
  const Endpoint endpoint{3, "instance", "profile", "/run/api.sock"};
  expect_round_trip(credential);
  expect_round_trip(IpcRequest{7, "instance", credential, "memos.list", nlohmann::json{{"limit", 2}}});
  expect_round_trip(RequestIdentity{7, "instance", credential, "memos.list"});
  expect_round_trip(transfer);
  expect_round_trip(StreamedRequest{RequestIdentity{7, "instance", credential, "memos.list"}, transfer});
  expect_round_trip(StreamedResponse{transfer});
  expect_round_trip(endpoint);
  expect_round_trip(LocalConnection{"client-1"});
  expect_round_trip(PrivateConnection{endpoint, credential});
}

}  // namespace
}  // namespace quillet::automation_client
