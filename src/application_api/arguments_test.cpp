#include "application_api/arguments.h"

#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "application_api_types/conflicts/conflicts.h"
#include "application_api_types/memo_queries/memo_queries.h"
#include "application_api_types/recovery/recovery.h"
#include "application_api_types/shared_folders/shared_folder_scope.h"
#include "core/json/parse.h"
#include "core/text.h"

namespace quillet::application_api {
namespace {

namespace types = application_api_types;
using core::ApiError;

nlohmann::json parse(std::string_view text) {
  auto value = core::json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : nlohmann::json();
}

// The refusal of `text` read as T, as {argument_error, argument_path}; an empty error when it was accepted.
template <class T>
std::pair<std::string, std::string> refusal(std::string_view text) {
  auto read = parse_operation_arguments<T>(parse(text));
  if (read.has_value()) return {};
  const ApiError& e = read.error();
  EXPECT_EQ(e.code, core::ErrorCode::InvalidArgument);
  EXPECT_EQ(e.message, "Arguments do not match the operation schema");
  EXPECT_FALSE(e.retryable);
  return {e.details.at("argument_error").get<std::string>(), e.details.at("argument_path").get<std::string>()};
}

struct Case {
  const char* arguments;
  const char* error;  // empty: accepted
  const char* path;
};

TEST(OperationArguments, ConflictRequests) {
  const Case read_cases[] = {
      {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"markdown"})", "", ""},
      {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":{"metadata":null},"length":7})", "", ""},
      {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"markdown","offset":null})",
       "invalid type: null, expected usize", "offset"},
      {R"(["c","r","v","metadata",0,null])", "", ""},
      {R"({"conflict_id":"c","variant_id":"v","part":"markdown"})", "missing field `expected_revision`", "."},
      {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"html"})",
       "unknown variant `html`, expected `markdown` or `metadata`", "part"},
      {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"markdown","page":1})",
       "unknown field `page`, expected one of `conflict_id`, `expected_revision`, `variant_id`, `part`, `offset`, "
       "`length`",
       "page"},
      {R"({"conflict_id":"c","expected_revision":null,"variant_id":"v","part":"markdown"})",
       "invalid type: null, expected a string", "expected_revision"},
      {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"markdown","offset":-1})",
       "invalid value: integer `-1`, expected usize", "offset"},
      {R"({"conflict_id":"c","expected_revision":"r","variant_id":"v","part":"markdown","length":1.5})",
       "invalid type: floating point `1.5`, expected usize", "length"},
      {R"(["c","r","v"])", "invalid length 3, expected struct ConflictReadRequest with 6 elements", "."},
      {R"("c")", "invalid type: string \"c\", expected struct ConflictReadRequest", "."},
  };
  for (const Case& c : read_cases) {
    SCOPED_TRACE(c.arguments);
    auto [error, path] = refusal<types::ConflictReadRequest>(c.arguments);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(path, c.path);
  }

  const Case get_cases[] = {
      {R"({"conflict_id":"c"})", "", ""},
      {R"({"conflict_id":"c","expected_revision":null})", "", ""},
      {R"({"expected_revision":"r"})", "missing field `conflict_id`", "."},
      {R"({"conflict_id":5})", "invalid type: integer `5`, expected a string", "conflict_id"},
  };
  for (const Case& c : get_cases) {
    SCOPED_TRACE(c.arguments);
    auto [error, path] = refusal<types::ConflictGetRequest>(c.arguments);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(path, c.path);
  }

  auto read = parse_operation_arguments<types::ConflictReadRequest>(
      parse(R"({"length":7,"part":"metadata","variant_id":"v","expected_revision":"r","conflict_id":"c"})"));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, (types::ConflictReadRequest{"c", "r", "v", types::ConflictContentPart::Metadata, 0, 7}));
}

TEST(OperationArguments, PathsOfNestedValues) {
  const Case cases[] = {
      // An element of a list of the record: the key, then "[index]" without a dot.
      {R"({"folder_ids":["a","b",3]})", "invalid type: integer `3`, expected a string", "folder_ids[2]"},
      {R"({"memo_id":"m","recovery_id":"r","offset":"0"})", "invalid type: string \"0\", expected usize", "offset"},
  };
  auto [e0, p0] = refusal<types::FoldersScope>(cases[0].arguments);
  EXPECT_EQ(e0, cases[0].error);
  EXPECT_EQ(p0, cases[0].path);
  auto [e1, p1] = refusal<types::RecoveryReadRequest>(cases[1].arguments);
  EXPECT_EQ(e1, cases[1].error);
  EXPECT_EQ(p1, cases[1].path);

  // A missing field of a nested record names the record that lacks it.
  auto [e2, p2] = refusal<types::RecoveryReadRequest>(R"({"memo_id":"m"})");
  EXPECT_EQ(e2, "missing field `recovery_id`");
  EXPECT_EQ(p2, ".");
  auto [e3, p3] = refusal<types::MemoQueryRequest>(R"({"filters":"all"})");
  EXPECT_EQ(e3, "invalid type: string \"all\", expected struct MemoQueryFilters");
  EXPECT_EQ(p3, "filters");
}

TEST(OperationArguments, ErrorTextIsCutToCharacters) {
  // An unknown key of 300 three-byte characters: the message is cut after its 256th character.
  std::string key;
  for (int k = 0; k < 300; ++k) key += "\xE2\x82\xAC";  // U+20AC
  nlohmann::json arguments = {{"conflict_id", "c"}, {key, 1}};
  auto read = parse_operation_arguments<types::ConflictGetRequest>(arguments);
  ASSERT_FALSE(read.has_value());
  const std::string error = read.error().details.at("argument_error");
  EXPECT_EQ(core::char_count(error), 256u);
  EXPECT_TRUE(core::is_valid_utf8(error));
  EXPECT_EQ(error, "unknown field `" + key.substr(0, (256 - 15) * 3));
  // The path is the unknown key, cut the same way.
  EXPECT_EQ(read.error().details.at("argument_path").get<std::string>(), key.substr(0, 256 * 3));
}

TEST(OperationArguments, MemoQueryKind) {
  const Case cases[] = {
      {R"({"kind":"memo"})", "", ""},
      {R"({"kind":"reminder"})", "", ""},
      {R"({"kind":{"agent":null}})", "", ""},
      {R"({"kind":null})", "", ""},
      {R"({"kind":"Memo"})", "unknown variant `Memo`, expected one of `memo`, `reminder`, `agent`", "kind"},
      // A wrong unit value is reported under the value's name.
      {R"({"kind":{"agent":1}})", "invalid type: integer `1`, expected unit", "kind.agent"},
      {R"({"kind":{"agent":null,"memo":null}})", "invalid value: map, expected map with a single key", "kind"},
      {R"({"kind":5})", "invalid type: integer `5`, expected string or map", "kind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    auto [error, path] = refusal<types::MemoQueryFilters>(c.arguments);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(path, c.path);
  }
  auto filters = parse_operation_arguments<types::MemoQueryFilters>(parse(R"({"kind":"reminder"})"));
  ASSERT_TRUE(filters.has_value());
  EXPECT_EQ(filters->kind, types::MemoQueryKind::Reminder);
}

TEST(OperationArguments, SharedFolderScope) {
  struct ScopeCase {
    const char* scope;
    const char* error;  // empty: accepted as `expected`
    const char* path;
    types::SharedFolderScope expected;
  };
  const ScopeCase cases[] = {
      {R"({"kind":"all"})", "", "", types::AllScope{}},
      {R"({"kind":"local","folder_ids":["f1"]})", "", "", types::LocalScope{}},
      {R"({"note":1,"kind":"all","x":[]})", "", "", types::AllScope{}},
      {R"({"folder_ids":["f1","f2"],"kind":"folders"})", "", "", types::FoldersScope{{"f1", "f2"}}},
      {R"(["folders",["f1"]])", "", "", types::FoldersScope{{"f1"}}},
      {R"(["local"])", "", "", types::LocalScope{}},
      {R"({"kind":"folders"})", "missing field `folder_ids`", "filters.shared_folder_scope", {}},
      {R"({"kind":"folders","folder_ids":[],"name":"x"})", "unknown field `name`, expected `folder_ids`",
       "filters.shared_folder_scope", {}},
      {R"({"folder_ids":[]})", "missing field `kind`", "filters.shared_folder_scope", {}},
      {R"([])", "missing field `kind`", "filters.shared_folder_scope", {}},
      {R"({"kind":"Local"})", "unknown variant `Local`, expected one of `all`, `local`, `folders`",
       "filters.shared_folder_scope.kind", {}},
      {R"({"kind":true})", "invalid type: boolean `true`, expected variant identifier",
       "filters.shared_folder_scope.kind", {}},
      {R"("all")", "invalid type: string \"all\", expected internally tagged enum SharedFolderScope",
       "filters.shared_folder_scope", {}},
      {R"(3)", "invalid type: integer `3`, expected internally tagged enum SharedFolderScope",
       "filters.shared_folder_scope", {}},
      {R"(["all","x"])", "invalid length 1, expected 0 elements in sequence", "filters.shared_folder_scope", {}},
  };
  for (const ScopeCase& c : cases) {
    const std::string arguments = std::string(R"({"filters":{"shared_folder_scope":)") + c.scope + "}}";
    SCOPED_TRACE(arguments);
    auto read = parse_operation_arguments<types::MemoQueryRequest>(parse(arguments));
    if (*c.error == '\0') {
      ASSERT_TRUE(read.has_value()) << read.error().details.dump();
      EXPECT_EQ(read->filters.shared_folder_scope, c.expected);
      continue;
    }
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().details.at("argument_error").get<std::string>(), c.error);
    EXPECT_EQ(read.error().details.at("argument_path").get<std::string>(), c.path);
  }
}

TEST(OperationArguments, ScopeKindTwiceIsRefusedInText) {
  // A parsed value cannot hold a key twice; a scope read straight from text refuses it even when both are equal.
  for (const char* text : {R"({"kind":"all","kind":"all"})", R"({"kind":"folders","folder_ids":[],"kind":"folders"})"}) {
    SCOPED_TRACE(text);
    auto scope = core::json::decode_text<types::SharedFolderScope>(text);
    ASSERT_FALSE(scope.has_value());
    EXPECT_TRUE(scope.error().message.starts_with("duplicate field `kind`")) << scope.error().message;
  }
  auto filters = core::json::decode_text<types::MemoQueryFilters>(
      R"({"shared_folder_scope":{"kind":"local","kind":"local"}})");
  ASSERT_FALSE(filters.has_value());
  EXPECT_TRUE(filters.error().message.starts_with("duplicate field `kind`"));
}

}  // namespace
}  // namespace quillet::application_api
