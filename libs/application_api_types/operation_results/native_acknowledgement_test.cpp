#include "application_api_types/operation_results/native_acknowledgement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::application_api_types {
namespace {

struct AcknowledgementCase {
  std::string operation;
  std::string operation_id;
  std::string identity;  // the digest of the hashed text, computed independently
};

TEST(NativeAcknowledgementIdentity, DigestOfTheCompactPair) {
  const std::vector<AcknowledgementCase> cases = {
      // ["reports.delete","abc"]: 24 bytes.
      {"reports.delete", "abc", "f89db5f960330852fff937ba26fad0539969939ed80cf486e62398ce9705c67a"},
      // ["",""]: 7 bytes.
      {"", "", "439083f38956ba51ece90631552c6ea23c5c29570d3d5710e408e77e01ba7375"},
      // A newline enters as \n, a quotation mark as \", an e with acute accent as its two UTF-8 bytes.
      {"a\n\"\xc3\xa9", "x", "edeeca459605876180c503630e4b0efb02b3b34fdb456fd6240a5066ecce8ffc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(native_acknowledgement_identity(c.operation, c.operation_id), c.identity);
  }
  EXPECT_NE(native_acknowledgement_identity("abc", "reports.delete"),
            native_acknowledgement_identity("reports.delete", "abc"));
}

}  // namespace
}  // namespace quillet::application_api_types
