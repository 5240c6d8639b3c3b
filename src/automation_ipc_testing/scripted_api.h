// Test support of this module: a scripted application behind the three functions the automation server is
// started with. Its grants, catalogue and operations are fixed below; tests revoke access, hold slow operations
// and read what ran.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "automation_access/request_context.h"
#include "automation_client/protocol.h"
#include "automation_ipc/connection.h"
#include "core/api_error.h"
#include "core/error.h"

namespace quillet::automation_ipc::test_support {

// Operations:
//   "test.echo"         returns its arguments;
//   "test.big"          returns a text of arguments["size"] letters;
//   "test.fail"         fails with NOT_FOUND "Memo is gone", details {"memo_id": "m1"};
//   "test.big_failure"  fails with IO_ERROR whose message has arguments["size"] letters;
//   "test.throw"        throws;
//   "test.plain_error"  fails without an ApiError;
//   "test.slow"         waits until release_slow() (each call takes one release);
//   "test.revoke"       revokes every grant, then succeeds;
//   "test.write"        a mutating operation: returns true;
//   "app.identity"      returns the caller's endpoint identity {data_dir, profile_id, instance_id, api_version};
//   "memos.list"        returns [].
// Admission: "test.write" is refused to a read-only caller with "This client has read-only access"; any other
// operation outside the list with "Operation is outside the public catalogue". Credentials without a grant are
// refused with "Client access is disabled or revoked".
class ScriptedApi {
 public:
  void grant(const automation_client::Credential& credential, bool read_only);
  void revoke_all();
  // The n-th credential check from now (1-based) and every later one refuse.
  void revoke_at_check(int n);

  ApiFunctions functions();

  int credential_checks() const;
  // The operations that ran (entered the API entry), in order.
  std::vector<std::string> ran() const;
  std::optional<automation_access::ApiRequestContext> last_context() const;

  // Slow operations: waits until `count` of them have started; lets one of them finish.
  void wait_for_slow_started(int count);
  void release_slow();

 private:
  core::Result<automation_access::ApiRequestContext> check(const automation_client::Credential& credential);
  core::Result<nlohmann::json> call(const automation_access::ApiRequestContext& context, std::string_view operation,
                                    nlohmann::json arguments);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::pair<std::string, bool>> grants_;  // client id -> token, read-only
  int checks_ = 0;
  std::optional<int> refuse_from_check_;
  std::vector<std::string> ran_;
  std::optional<automation_access::ApiRequestContext> last_context_;
  int slow_started_ = 0;
  int slow_released_ = 0;
};

}  // namespace quillet::automation_ipc::test_support
