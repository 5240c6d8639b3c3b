#include "automation_ipc_testing/scripted_api.h"

#include <set>
#include <stdexcept>
#include <utility>

namespace quillet::automation_ipc::test_support {

using automation_access::ApiRequestContext;
using core::ErrorCode;
using Json = nlohmann::json;

void ScriptedApi::grant(const automation_client::Credential& credential, bool read_only) {
  std::lock_guard lock(mutex_);
  grants_[credential.client_id] = {credential.token, read_only};
}

void ScriptedApi::revoke_all() {
  std::lock_guard lock(mutex_);
  grants_.clear();
}

void ScriptedApi::revoke_at_check(int n) {
  std::lock_guard lock(mutex_);
  refuse_from_check_ = checks_ + n;
}

ApiFunctions ScriptedApi::functions() {
  return ApiFunctions{
      .check_credential = [this](const automation_client::Credential& credential) { return check(credential); },
      .admit_operation = [](bool read_only, std::string_view operation) -> core::Result<void> {
        static const std::set<std::string_view> catalogue = {
            "test.echo",  "test.big",  "test.fail",   "test.big_failure", "test.throw", "test.plain_error",
            "test.slow",  "test.revoke", "test.write", "app.identity",     "memos.list"};
        if (!catalogue.contains(operation)) {
          return core::api_failure(ErrorCode::Forbidden, "Operation is outside the public catalogue");
        }
        if (read_only && operation == "test.write") {
          return core::api_failure(ErrorCode::Forbidden, "This client has read-only access");
        }
        return {};
      },
      .call_operation = [this](const ApiRequestContext& context, std::string_view operation,
                               Json arguments) { return call(context, operation, std::move(arguments)); },
  };
}

int ScriptedApi::credential_checks() const {
  std::lock_guard lock(mutex_);
  return checks_;
}

std::vector<std::string> ScriptedApi::ran() const {
  std::lock_guard lock(mutex_);
  return ran_;
}

std::optional<ApiRequestContext> ScriptedApi::last_context() const {
  std::lock_guard lock(mutex_);
  return last_context_;
}

void ScriptedApi::wait_for_slow_started(int count) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return slow_started_ >= count; });
}

void ScriptedApi::release_slow() {
  std::lock_guard lock(mutex_);
  ++slow_released_;
  changed_.notify_all();
}

core::Result<ApiRequestContext> ScriptedApi::check(const automation_client::Credential& credential) {
  std::lock_guard lock(mutex_);
  ++checks_;
  const auto found = grants_.find(credential.client_id);
  const bool refused = refuse_from_check_ && checks_ >= *refuse_from_check_;
  if (refused || found == grants_.end() || found->second.first != credential.token) {
    return core::api_failure(ErrorCode::Forbidden, "Client access is disabled or revoked");
  }
  return ApiRequestContext{.client_id = credential.client_id,
                           .caller_reference = std::nullopt,
                           .endpoint_identity = std::nullopt,
                           .read_only = found->second.second,
                           .automation_caller = true};
}

core::Result<Json> ScriptedApi::call(const ApiRequestContext& context, std::string_view operation, Json arguments) {
  {
    std::lock_guard lock(mutex_);
    ran_.emplace_back(operation);
    last_context_ = context;
  }
  if (operation == "test.echo") return arguments;
  if (operation == "test.big") return Json(std::string(arguments.at("size").get<std::size_t>(), 'b'));
  if (operation == "test.fail") {
    return core::fail(core::into_error(
        core::ApiError::make(ErrorCode::NotFound, "Memo is gone", false, Json{{"memo_id", "m1"}})));
  }
  if (operation == "test.big_failure") {
    return core::api_failure(ErrorCode::IoError, std::string(arguments.at("size").get<std::size_t>(), 'f'));
  }
  if (operation == "test.throw") throw std::runtime_error("operation threw");
  if (operation == "test.plain_error") return core::fail("plain failure");
  if (operation == "test.slow") {
    std::unique_lock lock(mutex_);
    const int mine = ++slow_started_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return slow_released_ >= mine; });
    return Json("slow done");
  }
  if (operation == "test.revoke") {
    revoke_all();
    return Json(true);
  }
  if (operation == "test.write") return Json(true);
  if (operation == "app.identity") {
    if (!context.endpoint_identity) return Json(nullptr);
    const auto& identity = *context.endpoint_identity;
    return Json{{"data_dir", identity.data_dir},
                {"profile_id", identity.profile_id},
                {"instance_id", identity.instance_id},
                {"api_version", identity.api_version}};
  }
  if (operation == "memos.list") return Json::array();
  return core::fail("not scripted");
}

}  // namespace quillet::automation_ipc::test_support
