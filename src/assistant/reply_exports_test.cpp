#include "assistant/reply_exports.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application_api/api_entry.h"
#include "application_api/dispatcher.h"
#include "automation_access/access_grants.h"
#include "automation_access/client_access_lock.h"
#include "automation_ipc/endpoint.h"
#include "core/api_error.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "panel_notifications/test_inbox_database.h"

namespace quillet::assistant {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using automation_access::ApiRequestContext;
using core::ErrorCode;

constexpr const char* kReplyChatId = "0b7e2a3c-4d5f-4a6b-8c7d-9e0f1a2b3c4d";
constexpr const char* kMissingChatId = "1c8f3b4d-5e6a-4b7c-9d8e-0f1a2b3c4d5e";
constexpr const char* kGrantedClient = "5d6e7f80-1a2b-4c3d-8e9f-0a1b2c3d4e5f";
constexpr const char* kRevokedClient = "6e7f8091-2b3c-4d4e-9f0a-1b2c3d4e5f60";

ApiRequestContext socket_client(const char* client_id) {
  ApiRequestContext context;
  context.client_id = client_id;
  context.automation_caller = true;
  return context;
}

// One call that reached the export operations.
struct DelegatedCall {
  std::string client_id;
  std::string operation;
  Json arguments;
  std::size_t shares_held = 0;  // shares of the client access lock while it ran
  bool operator==(const DelegatedCall&) const = default;
};

// Puts a recording handler in the export operations' slot for one test; it answers `answer`.
class RecordingExports {
 public:
  RecordingExports()
      : previous_(application_api::set_api_handler(
            application_api::ApiRoute::Exports,
            [this](const ApiRequestContext& context, std::string_view operation, Json arguments) -> core::Result<Json> {
              calls.push_back({context.client_id, std::string(operation), std::move(arguments),
                               automation_access::client_access_lock().shares_held()});
              if (refusal) return std::unexpected(core::into_error(*refusal));
              return Json{{"answered", std::string(operation)}};
            })) {}
  ~RecordingExports() { application_api::set_api_handler(application_api::ApiRoute::Exports, previous_); }
  RecordingExports(const RecordingExports&) = delete;
  RecordingExports& operator=(const RecordingExports&) = delete;

  std::vector<DelegatedCall> calls;
  std::optional<core::ApiError> refusal;

 private:
  application_api::ApiHandler previous_;
};

// A data folder with a chat, its reports in a database of the test's own, and one granted outside client. The
// chat's turns name the reports:
//   t1 -> r1 (made for the chat)       t2 -> r-other (made for another chat)   t3 -> r-plain (no context)
//   t4 -> r-gone (no row)              t5 -> r-broken (context not JSON)       t6 -> r-number (chat id a number)
//   dup -> r1, then dup -> r-other (the first turn of an id counts)
class ReplyExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(automation_access::save_access_grants(
                    {true, {{kGrantedClient, std::string(64, 'a'), true}}})
                    .has_value());
    write_chat();
    ASSERT_TRUE(database_.init(data_.path() / "db", &panel_notifications::test_support::create_inbox_schema)
                    .has_value());
    database_.set_document_store_hooks({[this] { return store_ready_; },
                                        {},
                                        [this](core::Connection&) -> core::Result<void> {
                                          if (commit_failure_) return core::fail(*commit_failure_);
                                          return {};
                                        }});
    add_report("r1", std::string("'{\"assistant_chat_id\":\"") + kReplyChatId + "\",\"x\":1}'");
    add_report("r-other", std::string("'{\"assistant_chat_id\":\"") + kMissingChatId + "\"}'");
    add_report("r-plain", "NULL");
    add_report("r-broken", "'{not json'");
    add_report("r-number", "'{\"assistant_chat_id\":5}'");
  }

  void write_chat() {
    Json turns = Json::array();
    const std::pair<const char*, const char*> turn_reports[] = {
        {"t1", "r1"},     {"t2", "r-other"},  {"t3", "r-plain"}, {"t4", "r-gone"},
        {"t5", "r-broken"}, {"t6", "r-number"}, {"dup", "r1"},     {"dup", "r-other"},
    };
    for (const auto& [turn, report] : turn_reports) {
      turns.push_back({{"id", turn}, {"text", "q"}, {"created_at", "c"}, {"report_id", report}, {"job_id", "j"}});
    }
    const Json chat = {{"id", kReplyChatId}, {"title", "t"}, {"created_at", "c"}, {"updated_at", "u"}, {"turns", turns}};
    const fs::path path = data_.path() / "document-store" / "assistant" / "chats" / (std::string(kReplyChatId) + ".json");
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << chat.dump();
  }

  void add_report(const std::string& id, const std::string& context_sql) {
    auto done = database_.with_connection([&](core::Connection& c) {
      return c.execute("INSERT INTO agent_reports(id,session_id,created_at,updated_at,context_json) VALUES('" + id +
                       "','s','c','u'," + context_sql + ")");
    });
    ASSERT_TRUE(done.has_value()) << done.error().full_text();
  }

  core::Result<Json> call(const char* operation, Json arguments, const char* client = kGrantedClient) {
    return handle_assistant_exports(database_, socket_client(client), operation, std::move(arguments));
  }

  quillet::test_support::TempDir data_{"assistant-exports"};
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", data_.path().string()};
  db::AppDatabase database_;
  bool store_ready_ = true;
  std::optional<std::string> commit_failure_;
  RecordingExports exports_;
};

Json reply(const char* message_id, Json more = Json::object(), const char* chat_id = kReplyChatId) {
  more["chat_id"] = chat_id;
  more["message_id"] = message_id;
  return more;
}

TEST_F(ReplyExportsTest, HandsTheCallToTheExportOperationAsTheRepliesOwnClient) {
  struct Case {
    const char* name;
    const char* operation;
    Json arguments;
    const char* delegated;
    Json delegated_arguments;
  };
  const std::vector<Case> cases = {
      {"list, paging left out", "assistant.exports", reply("t1:assistant"), "exports.list",
       {{"cursor", nullptr}, {"limit", nullptr}}},
      // Paging passes through unchecked: the export listing judges it.
      {"list, paging given", "assistant.exports", reply("t1:assistant", {{"cursor", "c9"}, {"limit", 0}}),
       "exports.list", {{"cursor", "c9"}, {"limit", 0}}},
      {"list, array form", "assistant.exports", Json::array({kReplyChatId, "t1:assistant", "c", 3}), "exports.list",
       {{"cursor", "c"}, {"limit", 3}}},
      {"read, range left out", "assistant.export_get",
       reply("t1:assistant", {{"export_id", "e1"}, {"expected_revision", "v1"}}), "exports.get",
       {{"export_id", "e1"}, {"expected_revision", "v1"}, {"offset", 0}, {"length", nullptr}}},
      {"read, range given", "assistant.export_get",
       reply("t1:assistant", {{"export_id", "e1"}, {"expected_revision", "v1"}, {"offset", 7}, {"length", 9}}),
       "exports.get", {{"export_id", "e1"}, {"expected_revision", "v1"}, {"offset", 7}, {"length", 9}}},
      {"release", "assistant.export_release", reply("t1:assistant", {{"export_id", "e1"}}), "exports.release",
       {{"export_id", "e1"}}},
      {"first turn of a repeated id", "assistant.exports", reply("dup:assistant"), "exports.list",
       {{"cursor", nullptr}, {"limit", nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exports_.calls.clear();
    auto outcome = call(c.operation, c.arguments);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().full_text();
    EXPECT_EQ(*outcome, (Json{{"answered", c.delegated}}));
    // The caller's share of the client gate is still held while the export operation runs.
    EXPECT_EQ(exports_.calls, (std::vector<DelegatedCall>{{"internal:r1", c.delegated, c.delegated_arguments, 1}}));
  }
}

TEST_F(ReplyExportsTest, RefusalsInTheOrderOfTheChecks) {
  struct Case {
    const char* name;
    const char* operation;
    Json arguments;
    const char* client;
    ErrorCode code;
    const char* message;
  };
  const char* list = "assistant.exports";
  const std::vector<Case> cases = {
      {"unknown operation", "assistant.export_other", reply("t1:assistant"), kGrantedClient, ErrorCode::InvalidArgument,
       "Unknown assistant output operation"},
      {"unknown operation before the gate", "exports.list", reply("t1:assistant"), kRevokedClient,
       ErrorCode::InvalidArgument, "Unknown assistant output operation"},
      {"missing member, before the gate", list, Json{{"chat_id", kReplyChatId}}, kRevokedClient,
       ErrorCode::InvalidArgument, "Arguments do not match the operation schema"},
      {"unknown member", "assistant.export_release", reply("t1:assistant", {{"export_id", "e"}, {"offset", 1}}),
       kGrantedClient, ErrorCode::InvalidArgument, "Arguments do not match the operation schema"},
      {"revoked client, before the chat", list, reply("t1", {}, kMissingChatId), kRevokedClient, ErrorCode::Forbidden,
       "Client access is disabled or revoked"},
      {"chat id not canonical", list, reply("t1:assistant", {}, "0B7E2A3C-4D5F-4A6B-8C7D-9E0F1A2B3C4D"),
       kGrantedClient, ErrorCode::InvalidArgument, "Invalid chat identity"},
      {"no chat, before the message id", list, reply("t1", {}, kMissingChatId), kGrantedClient, ErrorCode::NotFound,
       "Chat not found"},
      {"bare turn id", list, reply("t1"), kGrantedClient, ErrorCode::InvalidArgument, "Invalid message identity"},
      {"user role", list, reply("t1:user"), kGrantedClient, ErrorCode::InvalidArgument, "Choose an assistant reply"},
      {"role with a further colon", list, reply("t1:assistant:x"), kGrantedClient, ErrorCode::InvalidArgument,
       "Choose an assistant reply"},
      {"role in another case", list, reply("t1:Assistant"), kGrantedClient, ErrorCode::InvalidArgument,
       "Choose an assistant reply"},
      {"no such turn", list, reply("t9:assistant"), kGrantedClient, ErrorCode::NotFound, "Reply not found"},
      {"empty turn id", list, reply(":assistant"), kGrantedClient, ErrorCode::NotFound, "Reply not found"},
      {"report row gone", list, reply("t4:assistant"), kGrantedClient, ErrorCode::NotFound, "Reply is unavailable"},
      {"report of another chat", list, reply("t2:assistant"), kGrantedClient, ErrorCode::Forbidden,
       "The report does not belong to this chat"},
      {"report without context", list, reply("t3:assistant"), kGrantedClient, ErrorCode::Forbidden,
       "The report does not belong to this chat"},
      {"chat id in the context not a string", list, reply("t6:assistant"), kGrantedClient, ErrorCode::Forbidden,
       "The report does not belong to this chat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcome = call(c.operation, c.arguments, c.client);
    ASSERT_FALSE(outcome.has_value());
    const core::ApiError* carried = core::find_api_error(outcome.error());
    ASSERT_NE(carried, nullptr) << outcome.error().full_text();
    EXPECT_EQ(carried->code, c.code);
    EXPECT_EQ(carried->message, c.message);
    EXPECT_FALSE(carried->retryable);
    if (c.message == std::string("Arguments do not match the operation schema")) {
      EXPECT_TRUE(carried->details.contains("argument_error"));
      EXPECT_TRUE(carried->details.contains("argument_path"));
    } else {
      EXPECT_TRUE(carried->details.is_null());
    }
  }
  EXPECT_TRUE(exports_.calls.empty());
}

TEST_F(ReplyExportsTest, StorageAndContextFailuresStayPlain) {
  struct Case {
    const char* name;
    const char* message_id;
    bool store_ready;
    const char* commit_failure;  // nullptr: the commit step succeeds
    const char* message;
  };
  const std::vector<Case> cases = {
      {"context not JSON", "t5:assistant", true, nullptr, "key must be a string at line 1 column 2"},
      {"document store not ready", "t1:assistant", false, nullptr, db::kStorageBlocked},
      // The commit's failure takes the place of the check's outcome, a refusal as well as a pass.
      {"commit fails after a pass", "t1:assistant", true, "Document commit failed", "Document commit failed"},
      {"commit fails after a refusal", "t2:assistant", true, "Document commit failed", "Document commit failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_ready_ = c.store_ready;
    commit_failure_ = c.commit_failure ? std::optional<std::string>(c.commit_failure) : std::nullopt;
    auto outcome = call("assistant.exports", reply(c.message_id));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(core::find_api_error(outcome.error()), nullptr);
    EXPECT_EQ(outcome.error().message(), c.message);
  }
  db::AppDatabase closed;
  closed.set_document_store_hooks({[] { return true; }, {}, {}});
  auto outcome = handle_assistant_exports(closed, socket_client(kGrantedClient), "assistant.exports",
                                          reply("t1:assistant"));
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().message(), db::kNotInitialized);
  EXPECT_TRUE(exports_.calls.empty());
}

TEST_F(ReplyExportsTest, TheExportOperationsAnswerReachesTheCallerUnchanged) {
  exports_.refusal = core::ApiError::make(ErrorCode::InvalidArgument, "Use a valid export page size", false);
  auto refused = call("assistant.exports", reply("t1:assistant", {{"limit", 100000}}));
  ASSERT_FALSE(refused.has_value());
  ASSERT_NE(core::find_api_error(refused.error()), nullptr);
  EXPECT_EQ(*core::find_api_error(refused.error()), *exports_.refusal);
  EXPECT_EQ(exports_.calls.size(), 1u);
}

TEST_F(ReplyExportsTest, WithoutAnExportHandlerTheRouteAnswersItsPlainFailure) {
  const application_api::ApiHandler recording =
      application_api::set_api_handler(application_api::ApiRoute::Exports, {});
  auto outcome = call("assistant.export_release", reply("t1:assistant", {{"export_id", "e1"}}));
  application_api::set_api_handler(application_api::ApiRoute::Exports, recording);
  ASSERT_FALSE(outcome.has_value());
  ASSERT_NE(core::find_api_error(outcome.error()), nullptr);
  EXPECT_EQ(core::find_api_error(outcome.error())->code, ErrorCode::IoError);
  EXPECT_EQ(core::find_api_error(outcome.error())->message, "The application could not complete this operation");
}

TEST_F(ReplyExportsTest, InstalledAsTheDispatchersHandlerOfTheThreeOperations) {
  struct Case {
    const char* operation;
    Json arguments;
  };
  const std::vector<Case> cases = {
      {"assistant.exports", reply("t1:assistant", {}, kMissingChatId)},
      {"assistant.export_get", reply("t1:assistant", {{"export_id", "e"}, {"expected_revision", "v"}}, kMissingChatId)},
      {"assistant.export_release", reply("t1:assistant", {{"export_id", "e"}}, kMissingChatId)},
  };
  const application_api::ApiHandler before =
      application_api::set_api_handler(application_api::ApiRoute::AssistantExports, {});
  install_assistant_exports_handler();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // The handler's own refusal of the missing chat shows that it serves the call.
    auto outcome = application_api::call_api_operation(socket_client(kGrantedClient), c.operation, c.arguments);
    ASSERT_FALSE(outcome.has_value());
    ASSERT_NE(core::find_api_error(outcome.error()), nullptr);
    EXPECT_EQ(*core::find_api_error(outcome.error()),
              core::ApiError::make(ErrorCode::NotFound, "Chat not found", false));
  }
  application_api::set_api_handler(application_api::ApiRoute::AssistantExports, before);
}

TEST(InternalInvocationContext, NamesTheRepliesClientWithTheRecordedEndpoint) {
  quillet::test_support::TempDir data{"assistant-reply-client"};
  quillet::test_support::EnvGuard env{"QUILLET_DATA_DIR", data.path().string()};
  const automation_ipc::Endpoint endpoint{automation_ipc::kAutomationApiVersion, "instance-1", "profile-1", "/s"};
  const automation_access::EndpointIdentity identity{
      automation_ipc::lossy_path_text(fs::canonical(data.path())), "profile-1", "instance-1",
      automation_ipc::kAutomationApiVersion};
  struct Case {
    const char* name;
    std::string recorded_for;  // the data folder the identity was recorded for
    std::optional<automation_access::EndpointIdentity> expected;
  };
  const std::vector<Case> cases = {
      {"recorded for this data folder", identity.data_dir, identity},
      {"recorded for another data folder", "/elsewhere", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    automation_ipc::record_automation_endpoint_identity(c.recorded_for, endpoint);
    const ApiRequestContext context = internal_invocation_context("r-7");
    EXPECT_EQ(context.client_id, "internal:r-7");
    EXPECT_TRUE(automation_access::is_internal_client_id(context.client_id));
    EXPECT_EQ(context.endpoint_identity, c.expected);
    EXPECT_FALSE(context.read_only);
    EXPECT_TRUE(context.automation_caller);
    EXPECT_FALSE(context.caller_reference.has_value());
  }
}

}  // namespace
}  // namespace quillet::assistant
