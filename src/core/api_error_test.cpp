#include "core/api_error.h"

#include <gtest/gtest.h>

#include "core/api_args.h"
#include "core/json/parse.h"
#include "core/json/write.h"

namespace quillet::core {
namespace {

using Json = nlohmann::json;

TEST(ApiError, CodeNamesAndDefaults) {
  struct Row {
    ErrorCode code;
    const char* wire;
    const char* text;
    bool retryable;
  };
  const Row rows[] = {
      {ErrorCode::NotFound, "NOT_FOUND", "NotFound", false},
      {ErrorCode::EditorBusy, "EDITOR_BUSY", "EditorBusy", true},
      {ErrorCode::DraftCapabilityUnavailable, "DRAFT_CAPABILITY_UNAVAILABLE", "DraftCapabilityUnavailable", true},
      {ErrorCode::NotADraft, "NOT_A_DRAFT", "NotADraft", false},
      {ErrorCode::AppNotRunning, "APP_NOT_RUNNING", "AppNotRunning", true},
      {ErrorCode::CapabilityUnavailable, "CAPABILITY_UNAVAILABLE", "CapabilityUnavailable", true},
      {ErrorCode::Busy, "BUSY", "Busy", true},
      {ErrorCode::IoError, "IO_ERROR", "IoError", false},
      {ErrorCode::Cancelled, "CANCELLED", "Cancelled", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.wire);
    EXPECT_EQ(wire_name(r.code), r.wire);
    EXPECT_EQ(text_name(r.code), r.text);
    EXPECT_EQ(default_retryable(r.code), r.retryable);
    EXPECT_EQ(error_code_from_wire(r.wire), r.code);
  }
  // Every code's text name is its wire name in upper camel case, and the wire names map back one to one.
  for (std::size_t k = 0; k < kErrorCodeCount; ++k) {
    auto code = static_cast<ErrorCode>(k);
    std::string camel;
    bool upper = true;
    for (char c : wire_name(code)) {
      if (c == '_') {
        upper = true;
        continue;
      }
      camel += upper ? c : static_cast<char>(c - 'A' + 'a');
      upper = false;
    }
    EXPECT_EQ(text_name(code), camel);
    EXPECT_EQ(error_code_from_wire(wire_name(code)), code);
  }
  EXPECT_FALSE(error_code_from_wire("not_found").has_value());
}

TEST(ApiError, CarriedByTypeAndRendered) {
  ApiError e = ApiError::make(ErrorCode::IoError, "Disk \"full\"", false);
  Error carried = into_error(e).wrap("Task failed");
  const ApiError* found = find_api_error(carried);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->code, ErrorCode::IoError);
  EXPECT_EQ(found->message, "Disk \"full\"");
  EXPECT_TRUE(found->details.is_null());
  EXPECT_EQ(carried.full_text(), "Task failed: IoError: Disk \"full\"");
  EXPECT_EQ(find_api_error(Error("IoError: Disk \"full\"")), nullptr);

  EXPECT_EQ(api_error_text(ApiError::with_default_retry(ErrorCode::NotFound, "Memo not found")),
            "NotFound: Memo not found");
  EXPECT_EQ(api_error_debug(e), R"(ApiError { code: IoError, message: "Disk \"full\"", retryable: false, details: Null })");
  ApiError with_details = ApiError::make(ErrorCode::Busy, "x", true, Json{{"n", 1}, {"s", "a\nb"}, {"l", {true, nullptr}}});
  EXPECT_EQ(api_error_debug(with_details),
            R"(ApiError { code: Busy, message: "x", retryable: true, details: Object {"l": Array [Bool(true), Null], "n": Number(1), "s": String("a\nb")} })");
  EXPECT_EQ(api_error_json_text(e), R"({"code":"IO_ERROR","message":"Disk \"full\"","retryable":false,"details":null})");

  Result<int> failed = api_failure(ErrorCode::Busy, "Try later", true);
  ASSERT_FALSE(failed.has_value());
  ASSERT_NE(find_api_error(failed.error()), nullptr);
  EXPECT_EQ(api_error_debug(*find_api_error(failed.error())),
            R"(ApiError { code: Busy, message: "Try later", retryable: true, details: Null })");
  EXPECT_EQ(failed.error().message(), "Busy: Try later");
  EXPECT_FALSE(find_api_error(api_failure(ErrorCode::NotFound, "x").error())->retryable);
}

TEST(ApiError, Decoding) {
  struct Row {
    const char* text;
    const char* error;  // empty: decodes
  };
  const Row rows[] = {
      {R"({"code":"BUSY","message":"m","retryable":true,"details":null})", ""},
      {R"({"code":{"BUSY":null},"message":"m","retryable":true,"details":{"a":1}})", ""},
      {R"(["BUSY","m",true,null])", ""},
      {R"({"code":"BUSY","message":"m","retryable":true})", "missing field `details`"},
      {R"({"code":"busy","message":"m","retryable":true,"details":null})",
       "unknown variant `busy`, expected one of `NOT_FOUND`, `FORBIDDEN`, `INVALID_ARGUMENT`, `REVISION_CONFLICT`, "
       "`EDITOR_DIRTY`, `EDITOR_BUSY`, `VALIDATION_FAILED`, `RELATED_DATA_LOSS`, `DRAFT_SESSION_EXPIRED`, "
       "`DRAFT_CAPABILITY_UNAVAILABLE`, `REQUIRES_SAVED_MEMO`, `NOT_A_DRAFT`, `ALREADY_SAVED`, `STALE_CONFLICT`, "
       "`APP_NOT_RUNNING`, `CAPABILITY_UNAVAILABLE`, `BUSY`, `LIMIT_EXCEEDED`, `IDEMPOTENCY_CONFLICT`, `IO_ERROR`, "
       "`CANCELLED`"},
      {R"(["BUSY","m",true])", "invalid length 3, expected struct ApiError with 4 elements"},
      {R"({"code":"BUSY","message":"m","retryable":true,"details":null,"x":1})",
       "unknown field `x`, expected one of `code`, `message`, `retryable`, `details`"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    auto decoded = json::decode_value<ApiError>(*json::parse(r.text));
    if (std::string(r.error).empty()) {
      EXPECT_TRUE(decoded.has_value()) << decoded.error().message;
    } else {
      ASSERT_FALSE(decoded.has_value());
      EXPECT_EQ(decoded.error().message, r.error);
    }
  }
}

struct Paging {
  std::string job_id;
  std::string expected_revision;
  std::optional<std::string> idempotency_key;
  std::uint64_t limit = 50;
};
// The same request of an operation that reports unknown members at the record that holds them.
struct RecordPathPaging : Paging {};

template <class T>
json::RecordSpec paging_spec(bool unknown_keys_at_record) {
  auto spec = json::record<T>("Paging", json::closed);
  if (unknown_keys_at_record) spec.unknown_keys_at_record();
  return spec.template field<&T::job_id>("job_id")
      .template field<&T::expected_revision>("expected_revision")
      .template field<&T::idempotency_key>("idempotency_key")
      .template field<&T::limit>("limit", json::defaulted)
      .build();
}
const json::RecordSpec& describe(const Paging*) {
  static const auto spec = paging_spec<Paging>(false);
  return spec;
}
const json::RecordSpec& describe(const RecordPathPaging*) {
  static const auto spec = paging_spec<RecordPathPaging>(true);
  return spec;
}

TEST(ApiArguments, RefusalCarriesTextAndPathCutToCharacters) {
  auto refused = decode_arguments<Paging>(Json("x"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, ErrorCode::InvalidArgument);
  EXPECT_FALSE(refused.error().retryable);
  EXPECT_EQ(refused.error().message, "Arguments do not match the operation schema");
  EXPECT_EQ(json::write_compact(refused.error().details),
            R"({"argument_error":"invalid type: string \"x\", expected struct Paging","argument_path":"."})");

  // An unknown key of 300 two-byte characters: both texts are cut to 256 characters, never inside one.
  std::string key;
  for (int k = 0; k < 300; ++k) key += "\xC3\xA9";
  auto long_key = decode_arguments<Paging>(Json{{key, 1}});
  ASSERT_FALSE(long_key.has_value());
  std::string error = long_key.error().details["argument_error"];
  std::string path = long_key.error().details["argument_path"];
  EXPECT_EQ(path, key.substr(0, 512));
  EXPECT_EQ(error.substr(0, 15), "unknown field `");
  EXPECT_EQ(error.size(), 15 + 241 * 2u);
}

TEST(ApiArguments, TextIsMeasuredBeforeItIsParsed) {
  struct Case {
    std::string text;
    std::size_t limit;
    const char* error;  // empty: parsed
  };
  const Case cases[] = {
      {R"({"job_id":"j"})", 14, ""},
      {R"({"job_id":"j"} )", 14, "arguments of 15 bytes are longer than the limit of 14 bytes"},
      // Too long is refused before the text is looked at.
      {"[" + std::string(100, ' '), 64, "arguments of 101 bytes are longer than the limit of 64 bytes"},
      {"[1,", 64, "EOF while parsing a value at line 1 column 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto value = parse_arguments(c.text, c.limit);
    if (*c.error == '\0') {
      EXPECT_TRUE(value.has_value());
      continue;
    }
    ASSERT_FALSE(value.has_value());
    EXPECT_EQ(value.error().code, ErrorCode::InvalidArgument);
    EXPECT_EQ(value.error().details["argument_error"], c.error);
    EXPECT_EQ(value.error().details["argument_path"], ".");
  }
  EXPECT_TRUE(parse_arguments("{}").has_value());
}

TEST(ApiArguments, NormalisedFormIsCanonical) {
  auto keyed = normalize_arguments<Paging>(*json::parse(R"({"job_id":"j","expected_revision":"r"})"));
  ASSERT_TRUE(keyed.has_value());
  EXPECT_EQ(json::write_compact(*keyed),
            R"({"expected_revision":"r","idempotency_key":null,"job_id":"j","limit":50})");
  // The positional form, an explicit null for the optional key, and normalising again all agree.
  auto positional = normalize_arguments<Paging>(*json::parse(R"(["j","r",null])"));
  auto with_null = normalize_arguments<Paging>(*json::parse(R"({"job_id":"j","expected_revision":"r","idempotency_key":null})"));
  auto again = normalize_arguments<Paging>(*keyed);
  ASSERT_TRUE(positional && with_null && again);
  EXPECT_TRUE(json::json_equal(*positional, *keyed));
  EXPECT_TRUE(json::json_equal(*with_null, *keyed));
  EXPECT_TRUE(json::json_equal(*again, *keyed));
  // An extra key, even with null, is refused.
  auto extra = normalize_arguments<Paging>(*json::parse(R"({"job_id":"j","expected_revision":"r","x":null})"));
  ASSERT_FALSE(extra.has_value());
  EXPECT_EQ(extra.error().details["argument_path"], "x");
  // Operations that report unknown members at the record that holds them.
  auto at_record =
      decode_arguments<RecordPathPaging>(*json::parse(R"({"job_id":"j","expected_revision":"r","x":null})"));
  ASSERT_FALSE(at_record.has_value());
  EXPECT_EQ(at_record.error().details["argument_path"], ".");
}

}  // namespace
}  // namespace quillet::core
