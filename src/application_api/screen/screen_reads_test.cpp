#include "application_api/screen/screen_reads.h"
#include "application_api/screen/screen_registration.h"

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application_api/arguments.h"
#include "application_api/dispatcher.h"
#include "application_api/test_support/api_refusals.h"
#include "automation_access/access_grants.h"
#include "core/json/codec_io.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "view_bridge/application_view.h"
#include "view_bridge/headless_front_end.h"
#include "view_bridge/test_support/scripted_front_end.h"
#include "view_bridge/view_requests.h"
#include "view_bridge/view_scopes.h"

namespace quillet::application_api::screen {
namespace {

namespace types = application_api_types;
using core::ErrorCode;
using nlohmann::json;
using view_bridge::test_support::ack_for;
using view_bridge::test_support::RequestEvent;

constexpr const char* kScope1 = "00000000-0000-4000-8000-0000000000c1";
constexpr const char* kScope2 = "00000000-0000-4000-8000-0000000000c2";
constexpr const char* kDocScope = "00000000-0000-4000-8000-0000000000d1";
constexpr const char* kOtherDocScope = "00000000-0000-4000-8000-0000000000d2";
constexpr const char* kVersionedMessage =
    "Versioned UTF-8 pages require an observed document scope/revision and the shared chunk range";

types::ViewSummary app_scope(std::string scope, std::string view) {
  return {std::move(scope), std::move(view), "main", "r1", types::ViewScreen::Application};
}

json get_answer(const types::ViewSummary& scope) {
  return {{"Ok",
           {{"kind", "get"},
            {"view",
             {{"scope", core::json::to_value(scope)},
              {"state", {{"kind", "application"}, {"activity_section", nullptr}}}}}}}};
}

// A page of `markdown` at `offset` of a document of `total` bytes, from the view scope of window w1.
types::VisibleMarkdownPage page_of(std::string markdown, std::uint64_t offset, std::uint64_t total,
                                   std::optional<std::uint64_t> next_offset) {
  types::VisibleMarkdownPage page;
  page.scope = app_scope(kScope1, "v1");
  page.document_scope_id = kDocScope;
  page.revision = "rev-1";
  page.content_digest = "digest";
  page.title = "Notes";
  page.dirty = true;
  page.markdown = std::move(markdown);
  page.offset = offset;
  page.total_bytes = total;
  if (next_offset) page.next_offset = *next_offset;
  return page;
}

json document_answer(const types::VisibleMarkdownPage& page) {
  return {{"Ok", {{"kind", "document"}, {"document", core::json::to_value(page)}}}};
}

json context_answer(const types::AppContextSnapshot& snapshot) {
  return {{"Ok", {{"kind", "context"}, {"context", core::json::to_value(snapshot)}}}};
}

core::ApiError refusal_of(const core::Result<json>& result) {
  if (result) {
    ADD_FAILURE() << "expected a refusal, got " << result->dump().substr(0, 300);
    return {};
  }
  return test_support::carried_api_error(result.error());
}

// Window w1 shows view v1 with the application scope kScope1 at revision r1. The scripted front end answers
// every get of that scope with the scope unless `get_answers` holds the answers to give, in order, and answers
// the operation's own request with `answer` (none: silence).
class ScreenReadsTest : public view_bridge::test_support::FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    open_window("w1", "v1", kScope1);
    front_end_->set_script([this](const RequestEvent& e) { answer(e); });
  }

  void open_window(const std::string& label, const std::string& view, const std::string& scope) {
    ASSERT_TRUE(app_->build_window(platform::WindowOptions{.label = label, .focused = false}));
    bind(label, view);
    view_bridge::automation_view_scopes(label, view, {app_scope(scope, view)});
  }

  void answer(const RequestEvent& e) {
    const json& action = e.payload.at("action");
    std::optional<json> outcome;
    if (action.at("kind") == "get") {
      std::lock_guard guard(mutex_);
      if (get_answers_.empty()) {
        outcome = get_answer(app_scope(kScope1, "v1"));
      } else {
        outcome = get_answers_.front();
        get_answers_.erase(get_answers_.begin());
      }
    } else {
      std::lock_guard guard(mutex_);
      last_request_ = e;
      outcome = answer_;
      if (on_request_) on_request_();
    }
    if (outcome) (void)view_bridge::automation_view_response("w1", ack_for(e, "v1", *outcome));
  }

  std::vector<std::string> event_kinds() const {
    std::vector<std::string> kinds;
    for (const auto& e : front_end_->events()) kinds.push_back(e.payload.at("action").at("kind"));
    return kinds;
  }

  automation_access::ApiRequestContext caller_ = test_support::internal_caller("internal:screen-test");
  std::mutex mutex_;
  std::vector<json> get_answers_;
  std::optional<json> answer_;
  std::optional<RequestEvent> last_request_;
  std::function<void()> on_request_;
};

// --- screen.read_document ---

TEST_F(ScreenReadsTest, DocumentRequestsRefusedBeforeAnyViewIsAsked) {
  struct Case {
    const char* name;
    json arguments;
    std::string message;
  };
  const std::string schema = "Arguments do not match the operation schema";
  const std::vector<Case> cases = {
      {"not an object", "x", schema},
      {"unknown field", {{"limit", 5}}, schema},
      {"offset not a number", {{"offset", "5"}}, schema},
      {"view id not a uuid", {{"view_id", "v1"}}, kVersionedMessage},
      {"document scope not a uuid", {{"document_scope_id", "doc"}}, kVersionedMessage},
      {"length 0", {{"length", 0}, {"document_scope_id", kDocScope}, {"expected_revision", "r"}}, kVersionedMessage},
      {"length 262145", {{"length", 262145}, {"document_scope_id", kDocScope}, {"expected_revision", "r"}},
       kVersionedMessage},
      {"length without revision", {{"offset", 0}, {"length", 1000}, {"document_scope_id", kDocScope}},
       kVersionedMessage},
      {"length without document scope", {{"length", 1000}, {"expected_revision", "r"}}, kVersionedMessage},
      {"offset without length or identities", {{"offset", 5}}, kVersionedMessage},
      {"offset with the scope only", {{"offset", 5}, {"document_scope_id", kDocScope}}, kVersionedMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const core::ApiError error = refusal_of(handle_screen_read_document(caller_, c.arguments));
    EXPECT_EQ(error.code, ErrorCode::InvalidArgument);
    EXPECT_EQ(error.message, c.message);
    EXPECT_FALSE(error.retryable);
  }
  EXPECT_TRUE(front_end_->events().empty());
}

TEST_F(ScreenReadsTest, AcceptedRequestForms) {
  for (const json& arguments :
       {json::object(), json{{"view_id", "{00000000-0000-4000-8000-0000000000AA}"}},
        json{{"length", 262144}, {"document_scope_id", kDocScope}, {"expected_revision", "r"}},
        json{{"length", 1}, {"document_scope_id", "urn:uuid:00000000-0000-4000-8000-0000000000d1"},
             {"expected_revision", ""}},
        json::array({nullptr, nullptr, nullptr, 0, nullptr})}) {
    SCOPED_TRACE(arguments.dump());
    auto request = parse_operation_arguments<types::ScreenDocumentRequest>(arguments);
    ASSERT_TRUE(request);
    EXPECT_TRUE(check_screen_document_request(*request));
  }
}

TEST_F(ScreenReadsTest, ReadsOnePageOfTheChosenView) {
  const types::VisibleMarkdownPage page = page_of(std::string(1000, 'a'), 0, 1000, std::nullopt);
  answer_ = document_answer(page);
  auto result = handle_screen_read_document(caller_, json::object());
  ASSERT_TRUE(result) << result.error().full_text();
  EXPECT_EQ(*result, core::json::to_value(page));
  EXPECT_EQ(result->size(), 15u);
  EXPECT_EQ(event_kinds(), (std::vector<std::string>{"get", "read_document", "get"}));
  EXPECT_EQ(front_end_->events().front().payload.at("action"),
            json::parse(R"({"kind":"get","request":{"scope_id":")" + std::string(kScope1) +
                        R"(","expected_revision":"r1"}})"));
  EXPECT_EQ(last_request_->payload.at("action"),
            json::parse(R"({"kind":"read_document","request":{"scope_id":")" + std::string(kScope1) +
                        R"(","expected_revision":"r1"},"document":{"view_id":null,"document_scope_id":null,)"
                        R"("expected_revision":null,"offset":0,"length":null}})"));
}

TEST_F(ScreenReadsTest, PageChecks) {
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const json continuation = {{"offset", 262144}, {"document_scope_id", kDocScope}, {"expected_revision", "rev-1"}};
  auto with = [](types::VisibleMarkdownPage page, const std::function<void(types::VisibleMarkdownPage&)>& change) {
    change(page);
    return page;
  };
  struct Case {
    const char* name;
    json arguments;
    types::VisibleMarkdownPage page;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"whole short document", json::object(), page_of(std::string(1000, 'a'), 0, 1000, std::nullopt), true},
      {"empty document", json::object(), page_of("", 0, 0, std::nullopt), true},
      {"first page of the default length", json::object(),
       page_of(std::string(262144, 'a'), 0, 600000, 262144), true},
      {"page over the default length", json::object(), page_of(std::string(262145, 'a'), 0, 600000, 262145), false},
      {"continuation", continuation, page_of(std::string(262144, 'b'), 262144, 600000, 524288), true},
      {"last page of a continuation", json{{"offset", 524288}, {"document_scope_id", kDocScope},
                                           {"expected_revision", "rev-1"}},
       page_of(std::string(75712, 'c'), 524288, 600000, std::nullopt), true},
      {"requested length kept", json{{"length", 10}, {"document_scope_id", kDocScope}, {"expected_revision", "rev-1"}},
       page_of(std::string(10, 'a'), 0, 20, 10), true},
      {"one byte over the requested length",
       json{{"length", 10}, {"document_scope_id", kDocScope}, {"expected_revision", "rev-1"}},
       page_of(std::string(11, 'a'), 0, 20, 11), false},
      {"next offset although at the end", json::object(), page_of("abc", 0, 3, 3), false},
      {"no next offset although before the end", json::object(), page_of("abc", 0, 4, std::nullopt), false},
      {"next offset not the page end", json::object(), page_of("abc", 0, 10, 4), false},
      {"another offset than requested", json::object(), page_of("abc", 1, 4, std::nullopt), false},
      {"ends past the total", json::object(), page_of("abcd", 0, 3, std::nullopt), false},
      {"end overflows", json{{"offset", max - 1}, {"document_scope_id", kDocScope}, {"expected_revision", "rev-1"}},
       page_of("abc", max - 1, max, std::nullopt), false},
      {"empty page before the end", json::object(), page_of("", 0, 10, 0), false},
      {"another revision than expected", continuation,
       with(page_of(std::string(10, 'b'), 262144, 262154, std::nullopt),
            [](auto& p) { p.revision = "rev-2"; }),
       false},
      {"another document scope than requested", continuation,
       with(page_of(std::string(10, 'b'), 262144, 262154, std::nullopt),
            [](auto& p) { p.document_scope_id = kOtherDocScope; }),
       false},
      {"scope of another view", json::object(),
       with(page_of("a", 0, 1, std::nullopt), [](auto& p) { p.scope.view_id = "v2"; }), false},
      {"another scope of the view", json::object(),
       with(page_of("a", 0, 1, std::nullopt), [](auto& p) { p.scope.scope_id = kScope2; }), false},
      {"descriptive fields pass through unchecked", json::object(),
       with(page_of("a", 0, 1, std::nullopt),
            [](auto& p) {
              p.scope.revision = "r9";
              p.scope.label = "other";
              p.memo_id = "memo-1";
              p.text_layer = types::TextLayer::Processed;
              p.source = types::VisibleDocumentSource::Rendered;
              p.read_only = true;
              p.base_revision = "doc:1";
              p.content_digest = "";
            }),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer_ = document_answer(c.page);
    auto result = handle_screen_read_document(caller_, c.arguments);
    if (c.accepted) {
      ASSERT_TRUE(result) << result.error().full_text();
      EXPECT_EQ(*result, core::json::to_value(c.page));
    } else {
      EXPECT_EQ(refusal_of(result),
                core::ApiError::make(ErrorCode::ValidationFailed, "Invalid visible document page", false));
    }
  }
}

TEST_F(ScreenReadsTest, ContinuationNamesTheObservedDocument) {
  answer_ = document_answer(page_of(std::string(10, 'b'), 262144, 262154, std::nullopt));
  const json arguments = {{"view_id", "v1"}, {"offset", 262144}, {"length", 1000},
                          {"document_scope_id", kDocScope}, {"expected_revision", "rev-1"}};
  // "v1" is not a UUID: only a UUID-shaped view id reaches the view choice.
  EXPECT_EQ(refusal_of(handle_screen_read_document(caller_, arguments)).message, kVersionedMessage);

  json named = arguments;
  named.erase("view_id");
  ASSERT_TRUE(handle_screen_read_document(caller_, named));
  EXPECT_EQ(last_request_->payload.at("action").at("document"),
            json({{"view_id", nullptr}, {"document_scope_id", kDocScope}, {"expected_revision", "rev-1"},
                  {"offset", 262144}, {"length", 1000}}));
}

// A document answer whose page has `value` under `key`: it does not decode, so the request waits out its deadline.
json malformed_page_answer(const char* key, const char* value) {
  json page = core::json::to_value(page_of("a", 0, 1, std::nullopt));
  page[key] = value;
  return {{"Ok", {{"kind", "document"}, {"document", std::move(page)}}}};
}

// Failures of the view choice, the probes and the round trip, shared by both operations where they agree.
TEST_F(ScreenReadsTest, ViewChoiceProbeAndRoundTripFailures) {
  const core::ApiError refused = core::ApiError::make(ErrorCode::Busy, "busy", true);
  const core::ApiError changed = view_bridge::application_context_changed();
  const json other_view_get = get_answer(app_scope(kScope1, "v2"));
  const json good_page = document_answer(page_of("a", 0, 1, std::nullopt));
  struct Case {
    const char* name;
    std::vector<json> get_answers;
    std::optional<json> answer;
    core::ApiError error;
    std::vector<std::string> kinds;
  };
  const std::vector<Case> cases = {
      {"view changed before the read", {other_view_get}, good_page, changed, {"get"}},
      {"view changed after the read", {get_answer(app_scope(kScope1, "v1")), other_view_get}, good_page, changed,
       {"get", "read_document", "get"}},
      {"view refused the probe", {json{{"Err", core::json::to_value(refused)}}}, good_page, refused, {"get"}},
      {"front end refused the read", {}, json{{"Err", core::json::to_value(refused)}}, refused,
       {"get", "read_document"}},
      {"answer of another kind", {}, context_answer(types::AppContextSnapshot{}),
       core::ApiError::make(ErrorCode::ValidationFailed, "Invalid visible document response", false),
       {"get", "read_document", "get"}},
      {"no answer", {}, std::nullopt, view_bridge::view_unavailable_error(), {"get", "read_document"}},
      {"malformed answer (a text layer of another case)", {}, malformed_page_answer("text_layer", "Processed"),
       view_bridge::view_unavailable_error(), {"get", "read_document"}},
      {"malformed answer (dirty as text)", {}, malformed_page_answer("dirty", "false"),
       view_bridge::view_unavailable_error(), {"get", "read_document"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    get_answers_ = c.get_answers;
    answer_ = c.answer;
    const std::size_t before = front_end_->events().size();
    const core::ApiError error =
        refusal_of(handle_screen_read_document(caller_, json::object(), std::chrono::milliseconds(50)));
    EXPECT_EQ(error, c.error);
    std::vector<std::string> kinds = event_kinds();
    kinds.erase(kinds.begin(), kinds.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST_F(ScreenReadsTest, ALateAnswerIsDropped) {
  answer_ = std::nullopt;
  const core::ApiError error =
      refusal_of(handle_screen_read_document(caller_, json::object(), std::chrono::milliseconds(1)));
  EXPECT_EQ(error, view_bridge::view_unavailable_error());
  ASSERT_TRUE(last_request_);
  const std::string request_id = last_request_->payload.at("requestId");
  EXPECT_FALSE(view_bridge::view_request_pending(request_id));
  EXPECT_TRUE(view_bridge::automation_view_response(
      "w1", ack_for(*last_request_, "v1", document_answer(page_of("a", 0, 1, std::nullopt)))));
}

TEST_F(ScreenReadsTest, ViewChoiceRefusals) {
  const std::string message(view_bridge::kChooseApplicationViewMessage);
  EXPECT_EQ(refusal_of(handle_screen_read_document(caller_, {{"view_id", kScope2}})),
            core::ApiError::make(ErrorCode::NotFound, message, false));
  open_window("w2", "v2", kScope2);
  EXPECT_EQ(refusal_of(handle_screen_read_document(caller_, json::object())),
            core::ApiError::make(ErrorCode::InvalidArgument, message, false));
  EXPECT_EQ(refusal_of(handle_app_context(caller_, json::object())),
            core::ApiError::make(ErrorCode::InvalidArgument, message, false));
  EXPECT_TRUE(front_end_->events().empty());
  ASSERT_TRUE(app_->get_window("w1")->set_focus());
  answer_ = document_answer(page_of("a", 0, 1, std::nullopt));
  EXPECT_TRUE(handle_screen_read_document(caller_, json::object()));
}

// --- the client gate ---

class ScreenGateTest : public ScreenReadsTest {
 protected:
  void grant(bool enabled) {
    ASSERT_TRUE(automation_access::save_access_grants(
        automation_access::Grants{enabled, {automation_access::Grant{"client-1", std::string(64, '0'), false}}}));
  }
  quillet::test_support::TempDir data_{"screen-gate"};
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", data_.path().string()};
  automation_access::ApiRequestContext client_ = test_support::outside_caller("client-1");
};

TEST_F(ScreenGateTest, TheGateIsPassedBeforeTheChoiceAndAgainAfterTheRoundTrip) {
  const core::ApiError revoked = test_support::forbidden(test_support::kAccessRevoked);
  using Handler = std::function<core::Result<json>(const automation_access::ApiRequestContext&, json)>;
  struct Case {
    const char* name;
    Handler handler;
    json answer;
  };
  const std::vector<Case> cases = {
      {"screen.read_document",
       [](const auto& context, json arguments) { return handle_screen_read_document(context, std::move(arguments)); },
       document_answer(page_of("a", 0, 1, std::nullopt))},
      {"app.context",
       [](const auto& context, json arguments) { return handle_app_context(context, std::move(arguments)); },
       context_answer([] {
         types::AppContextSnapshot snapshot;
         snapshot.state = types::AppContextState::NoDocument;
         snapshot.scope = app_scope(kScope1, "v1");
         return snapshot;
       }())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer_ = c.answer;
    on_request_ = nullptr;
    grant(false);
    const std::size_t before = front_end_->events().size();
    EXPECT_EQ(refusal_of(c.handler(client_, json::object())), revoked);
    EXPECT_EQ(front_end_->events().size(), before);

    grant(true);
    EXPECT_TRUE(c.handler(client_, json::object()));

    // Access is switched off while the front end answers: the answer is not returned.
    on_request_ = [this] { grant(false); };
    EXPECT_EQ(refusal_of(c.handler(client_, json::object())), revoked);
  }
}

// --- app.context ---

types::AppContextSnapshot context_of(std::optional<types::VisibleDocumentContext> document) {
  types::AppContextSnapshot snapshot;
  snapshot.state = document ? types::AppContextState::Available : types::AppContextState::NoDocument;
  snapshot.scope = app_scope(kScope1, "v1");
  snapshot.document = std::move(document);
  return snapshot;
}

types::VisibleDocumentContext visible_document(std::string scope_id, std::optional<std::string> memo_id) {
  types::VisibleDocumentContext document;
  document.document_scope_id = std::move(scope_id);
  document.metadata_revision = "m1";
  document.memo_id = std::move(memo_id);
  document.title = "Notes";
  document.title_total_bytes = 5;
  return document;
}

TEST_F(ScreenReadsTest, ContextWithoutAnyApplicationViewIsUnavailable) {
  const json unavailable = {
      {"state", "unavailable"}, {"scope", nullptr}, {"document", nullptr}, {"candidates", json::array()},
      {"saved_metadata", nullptr}};
  struct Case {
    const char* name;
    json arguments;
  };
  const std::vector<Case> cases = {
      {"named view not registered", {{"view_id", kScope2}}},
      {"named view in another form", {{"view_id", "00000000-0000-4000-8000-0000000000C1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = handle_app_context(caller_, c.arguments);
    ASSERT_TRUE(result) << result.error().full_text();
    EXPECT_EQ(*result, unavailable);
  }
  view_bridge::handle_window_destroyed("w1");
  auto result = handle_app_context(caller_, {{"metadata_groups", {"labels"}}});
  ASSERT_TRUE(result) << result.error().full_text();
  EXPECT_EQ(*result, unavailable);
  EXPECT_TRUE(front_end_->events().empty());
}

TEST_F(ScreenReadsTest, ContextRequestsRefusedBeforeAnyViewIsAsked) {
  const std::string identities = "Use observed live context identities";
  const std::string schema = "Arguments do not match the operation schema";
  struct Case {
    const char* name;
    json arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"view id not a uuid", {{"view_id", "v1"}}, identities},
      {"document scope not a uuid", {{"document_scope_id", "doc-1"}}, identities},
      {"unknown group", {{"metadata_groups", {"tags"}}}, schema},
      {"group in another case", {{"metadata_groups", {"Labels"}}}, schema},
      {"unknown field", {{"view", kScope1}}, schema},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const core::ApiError error = refusal_of(handle_app_context(caller_, c.arguments));
    EXPECT_EQ(error.code, ErrorCode::InvalidArgument);
    EXPECT_EQ(error.message, c.message);
  }
  EXPECT_TRUE(front_end_->events().empty());
}

TEST_F(ScreenReadsTest, ContextAnswerChecks) {
  const core::ApiError identity =
      core::ApiError::make(ErrorCode::ValidationFailed, "Invalid application context identity", false);
  auto with = [](types::AppContextSnapshot snapshot, const std::function<void(types::AppContextSnapshot&)>& change) {
    change(snapshot);
    return snapshot;
  };
  struct Case {
    const char* name;
    json arguments;
    json answer;
    std::optional<core::ApiError> error;  // none: the answer comes back as the result
  };
  const std::vector<Case> cases = {
      {"no document", json::object(), context_answer(context_of(std::nullopt)), std::nullopt},
      {"a document", json::object(), context_answer(context_of(visible_document(kDocScope, std::nullopt))),
       std::nullopt},
      {"no document although one was named", {{"document_scope_id", kDocScope}},
       context_answer(context_of(std::nullopt)), std::nullopt},
      {"the named document", {{"document_scope_id", kDocScope}},
       context_answer(context_of(visible_document(kDocScope, std::nullopt))), std::nullopt},
      {"available without a document passes through", json::object(),
       context_answer(with(context_of(std::nullopt), [](auto& s) { s.state = types::AppContextState::Available; })),
       std::nullopt},
      {"ambiguous with candidates passes through", json::object(),
       context_answer(with(context_of(std::nullopt),
                           [](auto& s) {
                             s.state = types::AppContextState::Ambiguous;
                             s.candidates = {app_scope(kScope2, "v2")};
                           })),
       std::nullopt},
      {"another document than named", {{"document_scope_id", kDocScope}},
       context_answer(context_of(visible_document(kOtherDocScope, std::nullopt))), identity},
      {"document scope not a uuid", json::object(), context_answer(context_of(visible_document("doc", std::nullopt))),
       identity},
      {"no scope", json::object(),
       context_answer(with(context_of(std::nullopt), [](auto& s) { s.scope.reset(); })), identity},
      {"scope of another view", json::object(),
       context_answer(with(context_of(std::nullopt), [](auto& s) { s.scope->view_id = "v2"; })), identity},
      {"another scope of the view", json::object(),
       context_answer(with(context_of(std::nullopt), [](auto& s) { s.scope->scope_id = kScope2; })), identity},
      {"saved metadata from the front end", json::object(),
       context_answer(with(context_of(visible_document(kDocScope, "memo-1")),
                           [](auto& s) {
                             s.saved_metadata = types::ContextSavedMetadata{
                                 .memo_id = "memo-1", .revision = "doc:1", .title = "t", .title_total_bytes = 1,
                                 .title_truncated = false, .labels = std::nullopt, .folder = std::nullopt};
                           })),
       identity},
      {"answer of another kind", json::object(), document_answer(page_of("a", 0, 1, std::nullopt)),
       core::ApiError::make(ErrorCode::ValidationFailed, "Invalid application context response", false)},
      {"groups on a document without a memo: storage untouched", {{"metadata_groups", {"folder"}}},
       context_answer(context_of(visible_document(kDocScope, std::nullopt))), std::nullopt},
      {"a memo without groups: storage untouched", json::object(),
       context_answer(context_of(visible_document(kDocScope, "memo-1"))), std::nullopt},
      {"groups on a memo that storage cannot give", {{"metadata_groups", {"labels"}}},
       context_answer(context_of(visible_document(kDocScope, "memo-1"))), test_support::generic_failure()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer_ = c.answer;
    auto result = handle_app_context(caller_, c.arguments);
    if (!c.error) {
      ASSERT_TRUE(result) << result.error().full_text();
      EXPECT_EQ(*result, c.answer.at("Ok").at("context"));
      EXPECT_EQ(last_request_->payload.at("action"),
                json({{"kind", "read_context"},
                      {"request", {{"scope_id", kScope1}, {"expected_revision", "r1"}}},
                      {"document_scope_id", c.arguments.value("document_scope_id", json(nullptr))}}));
    } else {
      EXPECT_EQ(refusal_of(result), *c.error);
    }
  }
}

TEST_F(ScreenReadsTest, ContextViewIsConfirmedThreeTimes) {
  const json same = get_answer(app_scope(kScope1, "v1"));
  const json other = get_answer(app_scope(kScope1, "v2"));
  answer_ = context_answer(context_of(std::nullopt));
  struct Case {
    const char* name;
    std::vector<json> get_answers;
    bool accepted;
    std::vector<std::string> kinds;
  };
  const std::vector<Case> cases = {
      {"confirmed each time", {}, true, {"get", "read_context", "get", "get"}},
      {"changed before the read", {other}, false, {"get"}},
      {"changed after the read", {same, other}, false, {"get", "read_context", "get"}},
      {"changed before the answer is returned", {same, same, other}, false, {"get", "read_context", "get", "get"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    get_answers_ = c.get_answers;
    const std::size_t before = front_end_->events().size();
    auto result = handle_app_context(caller_, json::object());
    if (c.accepted) {
      EXPECT_TRUE(result) << result.error().full_text();
    } else {
      EXPECT_EQ(refusal_of(result), view_bridge::application_context_changed());
    }
    std::vector<std::string> kinds = event_kinds();
    kinds.erase(kinds.begin(), kinds.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(kinds, c.kinds);
  }
}

// The handlers as the dispatcher reaches them, against the headless front end of a machine without a desktop.
TEST_F(ScreenReadsTest, TheHeadlessFrontEndShowsNoDocument) {
  view_bridge::handle_window_destroyed("w1");
  attachment_.reset();
  labels_.push_back(std::string(view_bridge::kMainWindowLabel));
  auto stand_in = view_bridge::attach_headless_front_end();
  ASSERT_TRUE(stand_in) << stand_in.error().full_text();

  ApiHandler saved_context = set_api_handler(ApiRoute::AppContext, nullptr);
  ApiHandler saved_document = set_api_handler(ApiRoute::ScreenReadDocument, nullptr);
  register_screen_handlers();
  auto descriptor = find_catalogue_operation(false, "app.context");
  ASSERT_TRUE(descriptor);
  auto context = dispatch_api_operation(caller_, "app.context", json::object(), *descriptor);
  ASSERT_TRUE(context) << context.error().full_text();
  EXPECT_EQ(*context, json({{"state", "no_document"},
                            {"scope", core::json::to_value((*stand_in)->summary())},
                            {"document", nullptr},
                            {"candidates", json::array()},
                            {"saved_metadata", nullptr}}));

  descriptor = find_catalogue_operation(false, "screen.read_document");
  ASSERT_TRUE(descriptor);
  auto document = dispatch_api_operation(caller_, "screen.read_document", json::object(), *descriptor);
  EXPECT_EQ(refusal_of(document), view_bridge::view_unavailable_error());
  set_api_handler(ApiRoute::AppContext, std::move(saved_context));
  set_api_handler(ApiRoute::ScreenReadDocument, std::move(saved_document));
}

}  // namespace
}  // namespace quillet::application_api::screen
