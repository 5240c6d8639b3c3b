#include "application_api/reads/self_description_reads.h"

#include "application_api/operation_receipts.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "view_bridge/app_handle.h"
#include "application_api/reads/read_dispatch.h"
#include "application_api/reads/read_services.h"
#include "application_api/reads/read_test_support.h"
#include "application_api_types/catalogue.h"
#include "core/api_error.h"
#include "platform/shell_headless.h"

namespace quillet::application_api::reads {
namespace {

namespace api = application_api_types;
using nlohmann::json;
using core::ErrorCode;

using test_support::client_context;

core::Result<json> read(std::string_view operation, const json& arguments, bool read_only = false) {
  return dispatch_read_operation(client_context(read_only), operation, arguments);
}


// The first `n` read operations of the catalogue.
std::vector<std::string> read_ids(std::size_t n) {
  std::vector<std::string> ids;
  for (const api::OperationDescriptor& op : api::operation_catalogue())
    if (op.effect == api::Effect::Read && ids.size() < n) ids.push_back(op.id);
  return ids;
}

const api::OperationDescriptor& first_operation(bool (*pick)(const api::OperationDescriptor&)) {
  for (const api::OperationDescriptor& op : api::operation_catalogue())
    if (pick(op)) return op;
  ADD_FAILURE() << "no such operation in the catalogue";
  return api::operation_catalogue().front();
}

json schema_get_call(std::vector<std::string> ids) {
  return {{"tool", "schema_get"}, {"arguments", {{"operations", std::move(ids)}}}};
}

TEST(ReadRouting, OperationIdsReachTheirRouteByExactNameOrPrefix) {
  struct Case {
    std::string operation;
    std::optional<ReadRoute> route;
  };
  for (const Case& c : std::vector<Case>{
           {"plans", std::nullopt},
           {"plans.list", ReadRoute::Plans},
           {"Memos.get", std::nullopt},
           {"memos.get", ReadRoute::MemoRead},
           {"memos.neighbors", ReadRoute::References},
           {"references.list", ReadRoute::References},
           {"links.list", ReadRoute::Links},
           {"links.backlinks", ReadRoute::Links},
           {"links.create", std::nullopt},
           {"memos.create", std::nullopt},
           {"comments.list", ReadRoute::Selections},
           {"memos.count", ReadRoute::MemoQuery},
           {"app.identity", ReadRoute::SelfDescription},
           {"documents.read_range", ReadRoute::DocumentReads},
           {"", std::nullopt},
       }) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(read_route_of(c.operation), c.route);
  }
}

TEST(ReadRouting, UnknownNamesAreForbiddenWithTheirArgumentsUnread) {
  const core::ApiError unknown = test_support::api_refusal(read("plans", json("not even arguments")));
  EXPECT_EQ(unknown.code, ErrorCode::Forbidden);
  EXPECT_EQ(unknown.message, "Unknown read operation");
  EXPECT_FALSE(unknown.retryable);
  EXPECT_TRUE(unknown.details.is_null());
}

TEST(SchemaGet, SingleAndBatchRefusals) {
  const std::vector<std::string> seventeen = read_ids(17);
  ASSERT_EQ(seventeen.size(), 17u);
  const std::string valid = seventeen[0];
  const api::OperationDescriptor& write = first_operation([](const api::OperationDescriptor& op) {
    return op.effect == api::Effect::Write && op.id.starts_with("memos.");
  });
  const json outside_search = {
      {"tool", "tools_search"},
      {"arguments", {{"query", "memos frobnicate"}, {"limit", 3}, {"schema_limit", 3}, {"domain", "memos"}}}};

  struct Case {
    std::string name;
    json arguments;
    bool read_only;
    ErrorCode code;
    std::string message;
    json details;  // the members checked; null: details must be null
  };
  const std::string batch_size =
      "operations must contain 1..16 distinct canonical IDs; group several schema_get calls when more are needed";
  const std::string batch_invalid = "Schema batch contains invalid operation IDs; no contracts returned";
  const std::vector<Case> cases = {
      {"both forms", {{"operation", valid}, {"operations", {valid}}}, false, ErrorCode::InvalidArgument,
       "Arguments do not match the operation schema", {{"argument_path", "."}}},
      {"extra key", {{"operation", valid}, {"x", 1}}, false, ErrorCode::InvalidArgument,
       "Arguments do not match the operation schema", {{"argument_path", "."}}},
      {"tool name in the single form", {{"operation", "memos_list"}}, false, ErrorCode::InvalidArgument,
       "schema.get requires a canonical operation ID",
       {{"argument_path", "operation"},
        {"canonical_operation", "memos.list"},
        {"suggested_calls", {schema_get_call({"memos.list"})}}}},
      {"single id outside the catalogue", {{"operation", "memos.frobnicate"}}, false, ErrorCode::Forbidden,
       "Operation is outside the client catalogue",
       {{"argument_path", "operation"}, {"suggested_calls", {outside_search}}}},
      {"write id for a read-only client", {{"operation", write.id}}, true, ErrorCode::Forbidden,
       "Operation is outside the client catalogue", nullptr},
      {"empty batch", {{"operations", json::array()}}, false, ErrorCode::InvalidArgument, batch_size,
       {{"argument_path", "operations"},
        {"max_operations", 16},
        {"received_operations", 0},
        {"distinct_operations", 0}}},
      {"seventeen ids", {{"operations", seventeen}}, false, ErrorCode::InvalidArgument, batch_size,
       {{"received_operations", 17},
        {"distinct_operations", 17},
        {"suggested_calls",
         {schema_get_call(std::vector<std::string>(seventeen.begin(), seventeen.begin() + 16)),
          schema_get_call({seventeen[16]})}}}},
      {"the same id twice", {{"operations", {valid, valid}}}, false, ErrorCode::InvalidArgument, batch_size,
       {{"received_operations", 2}, {"distinct_operations", 1}, {"suggested_calls", {schema_get_call({valid})}}}},
      {"tool name inside a batch", {{"operations", {valid, "memos_list"}}}, false, ErrorCode::InvalidArgument,
       batch_invalid,
       {{"argument_path", "operations[1]"},
        {"invalid_indices", {1}},
        {"canonical_operations", {{"1", "memos.list"}}},
        {"suggested_calls", {schema_get_call({valid, "memos.list"})}}}},
      {"write id in a read-only batch", {{"operations", {valid, write.id}}}, true, ErrorCode::Forbidden, batch_invalid,
       {{"argument_path", "operations[1]"}, {"invalid_indices", {1}}, {"suggested_calls", {schema_get_call({valid})}}}},
      {"two outside ids with one search", {{"operations", {"memos.frobnicate", "memos_frobnicate"}}}, false,
       ErrorCode::Forbidden, batch_invalid,
       {{"argument_path", "operations[0]"}, {"invalid_indices", {0, 1}}, {"suggested_calls", {outside_search}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::ApiError e = test_support::api_refusal(read("schema.get", c.arguments, c.read_only));
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.message, c.message);
    EXPECT_FALSE(e.retryable);
    if (c.details.is_null()) {
      EXPECT_TRUE(e.details.is_null()) << e.details.dump();
      continue;
    }
    for (const auto& [key, value] : c.details.items()) EXPECT_EQ(e.details[key], value) << key;
    for (const char* optional_member : {"suggested_calls", "canonical_operations"})
      EXPECT_EQ(e.details.contains(optional_member), c.details.contains(optional_member)) << optional_member;
  }
}

TEST(SchemaGet, ContractsOfOneOperationOrOfABatchInRequestOrder) {
  auto single = read("schema.get", {{"operation", "memos.list"}});
  ASSERT_TRUE(single) << single.error().message();
  EXPECT_EQ((*single)["id"], "memos.list");
  for (const char* key : {"guidance", "tool_name", "input_schema", "output_schema", "result_resource_kind"})
    EXPECT_TRUE(single->contains(key)) << key;

  auto batch = read("schema.get", {{"operations", {"memos.list", "app.identity"}}});
  ASSERT_TRUE(batch) << batch.error().message();
  ASSERT_EQ((*batch)["items"].size(), 2u);
  EXPECT_EQ((*batch)["items"][0]["id"], "memos.list");
  EXPECT_EQ((*batch)["items"][1]["id"], "app.identity");
}

TEST(ToolsSearchArguments, NamesOfExistingOperationsGetNone) {
  const VisibleCatalogue& visible = client_catalogue(false);
  struct Case {
    std::string name;
    std::optional<json> arguments;
  };
  for (const Case& c : std::vector<Case>{
           {"memos.list", std::nullopt},
           {"MEMOS.LIST", std::nullopt},
           {std::string(1025, 'a'), std::nullopt},
           {"...", std::nullopt},
           {"frobnicate", json{{"query", "frobnicate"}, {"limit", 3}, {"schema_limit", 3}}},
       }) {
    SCOPED_TRACE(c.name.substr(0, 40));
    EXPECT_EQ(tools_search_arguments_for(visible, c.name), c.arguments);
  }
}

TEST(AppIdentity, AnswersFromTheEndpointIdentityOnly) {
  automation_access::ApiRequestContext context = client_context();
  const core::ApiError none =
      test_support::api_refusal(dispatch_read_operation(context, "app.identity", json::object()));
  EXPECT_EQ(none.code, ErrorCode::CapabilityUnavailable);
  EXPECT_EQ(none.message, "Application identity requires an owning native runtime or authenticated IPC connection");
  EXPECT_TRUE(none.retryable);

  context.endpoint_identity =
      automation_access::EndpointIdentity{.data_dir = "/d", .profile_id = "p", .instance_id = "i", .api_version = 2};
  for (const json& arguments : {json::object(), json::array()}) {
    auto identity = dispatch_read_operation(context, "app.identity", arguments);
    ASSERT_TRUE(identity) << identity.error().message();
    EXPECT_EQ(*identity, (json{{"api_version", 2}, {"profile_id", "p"}, {"instance_id", "i"}}));
  }
  for (const json& arguments : {json{{"x", 1}}, json::array({1}), json("x")}) {
    SCOPED_TRACE(arguments.dump());
    const core::ApiError e = test_support::api_refusal(dispatch_read_operation(context, "app.identity", arguments));
    EXPECT_EQ(e.message, "Arguments do not match the operation schema");
  }
}

TEST(AppCapabilities, ReadOnlyClientsSeeReadsAndTheEditorFlagComesFromTheRegistry) {
  auto full = read("app.capabilities", json::object());
  auto reads_only = read("app.capabilities", json::array(), true);
  ASSERT_TRUE(full && reads_only);
  EXPECT_NE((*full)["catalogue_digest"], (*reads_only)["catalogue_digest"]);
  EXPECT_EQ((*full)["catalogue_digest"], client_catalogue(false).revision);
  for (const json& op : (*reads_only)["operations"]) EXPECT_EQ(op["effect"], "read") << op["id"];
  EXPECT_EQ((*full)["operations"].size(), api::operation_catalogue().size());
  EXPECT_EQ((*full)["editor_connected"], false);
  EXPECT_EQ((*full)["document_renderer_ready"], false);
  EXPECT_EQ((*full)["api_version"], 2);

  install_read_services({.editor_sessions_all_attached = [] { return true; }});
  EXPECT_EQ((*read("app.capabilities", json::object()))["editor_connected"], true);
  install_read_services({});

  EXPECT_EQ(test_support::api_refusal(read("app.capabilities", {{"x", 1}})).message,
            "Arguments do not match the operation schema");
}

TEST(AppCapabilities, TheRendererIsReadyWhenItsHiddenWindowExists) {
  auto app = platform::HeadlessApp::create(platform::AppConfig{});
  ASSERT_TRUE(app) << app.error().message();
  view_bridge::set_global_app_handle(*app);
  EXPECT_EQ((*read("app.capabilities", json::object()))["document_renderer_ready"], false);
  ASSERT_TRUE(
      (*app)->build_window(platform::WindowOptions{.label = "automation-renderer", .page = "r", .visible = false}));
  EXPECT_EQ((*read("app.capabilities", json::object()))["document_renderer_ready"], true);
  view_bridge::set_global_app_handle(nullptr);
  EXPECT_EQ((*read("app.capabilities", json::object()))["document_renderer_ready"], false);
}

class OperationReceiptReads : public ::testing::Test {
 protected:
  void SetUp() override {
    ReadServices services;
    services.load_operation_record = [this](std::string_view id) -> core::Result<std::optional<StoredOperationRecord>> {
      requested_.emplace_back(id);
      auto found = records_.find(std::string(id));
      if (found == records_.end()) return std::nullopt;
      return found->second;
    };
    services.current_move_status = [](std::string_view move_id) -> core::Result<json> {
      return json{{"move_id", move_id}, {"state", "done"}};
    };
    install_read_services(std::move(services));
  }
  void TearDown() override { install_read_services({}); }

  std::map<std::string, StoredOperationRecord> records_;
  std::vector<std::string> requested_;
};

TEST_F(OperationReceiptReads, RefusalsOfBothReceiptReads) {
  const std::string other = std::string(64, 'b');
  records_[other] = {.client_id = "client-b", .result = json::object(), .original_request = std::nullopt};
  const api::OperationDescriptor& view = first_operation(
      [](const api::OperationDescriptor& op) { return op.result_kind == api::ResultKind::ViewOperation; });
  const api::OperationDescriptor& durable = first_operation([](const api::OperationDescriptor& op) {
    return op.requires_idempotency && op.result_kind != api::ResultKind::ViewOperation &&
           op.result_kind != api::ResultKind::EditorOperation &&
           op.result_kind != api::ResultKind::ListSelectionOperation;
  });
  const std::string not_durable =
      "Receipt keys require a durable application operation; replay editor/view requests with their original scope";
  using Case = test_support::RefusalCase;
  for (const Case& c : std::vector<Case>{
           {"63 hex digits", "operations.get", {{"operation_id", std::string(63, 'a')}}, ErrorCode::InvalidArgument,
            "Invalid operation ID"},
           {"a path in place of an id", "operations.get", {{"operation_id", "../" + std::string(61, 'a')}},
            ErrorCode::InvalidArgument, "Invalid operation ID"},
           {"no record", "operations.get", {{"operation_id", std::string(64, 'a')}}, ErrorCode::NotFound,
            "Operation receipt not found"},
           {"record of another client", "operations.get", {{"operation_id", other}}, ErrorCode::Forbidden,
            "Operation belongs to another client"},
           {"missing request field", "operations.get", json::object(), ErrorCode::InvalidArgument,
            "Arguments do not match the operation schema"},
           {"view operation", "operations.find", {{"operation", view.id}, {"idempotency_key", "k"}},
            ErrorCode::InvalidArgument, not_durable},
           {"operation the catalogue lacks", "operations.find",
            {{"operation", "memos.nothing"}, {"idempotency_key", "k"}},
            ErrorCode::InvalidArgument, not_durable},
           {"empty key", "operations.find", {{"operation", durable.id}, {"idempotency_key", ""}},
            ErrorCode::InvalidArgument, "A nonempty idempotency key is required"},
           {"no receipt for the key", "operations.find", {{"operation", durable.id}, {"idempotency_key", "k"}},
            ErrorCode::NotFound, "Operation receipt not found"},
       }) {
    SCOPED_TRACE(c.name);
    const core::ApiError e = test_support::api_refusal(read(c.operation, c.arguments));
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.message, c.message);
    EXPECT_FALSE(e.retryable);
  }
}

TEST_F(OperationReceiptReads, ResponsesCarryTheReceiptIdDeliveryAndMoveStatus) {
  const api::OperationDescriptor& durable = first_operation([](const api::OperationDescriptor& op) {
    return op.requires_idempotency && op.result_kind != api::ResultKind::ViewOperation &&
           op.result_kind != api::ResultKind::EditorOperation &&
           op.result_kind != api::ResultKind::ListSelectionOperation;
  });
  const std::string keyed = operation_identity_digest("client-a", durable.id, "key-1");
  records_[keyed] = {.client_id = "client-a", .result = {{"move_id", "move-1"}, {"status", "ok"}},
                     .original_request = json{{"operation", "uploads.begin"}, {"arguments", {{"a", 1}}}}};
  const std::string kept = std::string(64, 'c');
  records_[kept] = {.client_id = "client-a", .result = {{"operation_id", "given"}}, .original_request = std::nullopt};

  auto by_key = read("operations.find", {{"operation", durable.id}, {"idempotency_key", "key-1"}});
  ASSERT_TRUE(by_key) << by_key.error().message();
  EXPECT_EQ(*by_key, (json{{"move_id", "move-1"},
                           {"status", "ok"},
                           {"operation_id", keyed},
                           {"original_request", {{"operation", "uploads.begin"}, {"arguments", {{"a", 1}}}}},
                           {"editor_delivery", "unknown_after_restart"}}));

  // operations.get of the same receipt, named in upper case, adds the move's current status.
  std::string upper = keyed;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  auto by_id = read("operations.get", {{"operation_id", upper}});
  ASSERT_TRUE(by_id) << by_id.error().message();
  EXPECT_EQ((*by_id)["current_effect"], (json{{"move_id", "move-1"}, {"state", "done"}}));
  EXPECT_EQ(requested_.back(), keyed);

  auto given = read("operations.get", {{"operation_id", kept}});
  ASSERT_TRUE(given);
  EXPECT_EQ((*given)["operation_id"], "given");
}

}  // namespace
}  // namespace quillet::application_api::reads
