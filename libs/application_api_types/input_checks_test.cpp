#include "application_api_types/input_checks.h"

#include <gtest/gtest.h>

#include "application_api_types/contract.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

json::Json parsed_request(std::string_view text) { return *json::parse(text); }

// A request type with two required fields, for the missing-field listing.
struct TwoFieldRequest {
  std::string memo_id;
  std::string expected_revision;
  std::optional<std::string> note;
};
const json::RecordSpec& describe(const TwoFieldRequest*) {
  static const auto spec = json::record<TwoFieldRequest>("TwoFieldRequest", json::closed)
                               .field<&TwoFieldRequest::memo_id>("memo_id")
                               .field<&TwoFieldRequest::expected_revision>("expected_revision")
                               .field<&TwoFieldRequest::note>("note")
                               .build();
  return spec;
}

OperationDescriptor descriptor_for_two_fields() {
  OperationDescriptor d;
  d.id = "memos.example";
  d.input_schema = PublishedSchema(finish_root_contract(root_contract<TwoFieldRequest>()));
  d.normalise = &normalise_request<TwoFieldRequest>;
  return d;
}

TEST(CheckRequiredInputFields, ListsMissingRequiredFieldsOfPlainObjectContracts) {
  const OperationDescriptor plain = descriptor_for_two_fields();
  // A copy of `plain` whose input schema `change` edits.
  const auto changed = [&plain](const auto& change) {
    OperationDescriptor d = plain;
    json::Json schema = plain.input_schema.get();
    change(schema);
    d.input_schema = PublishedSchema(std::move(schema));
    return d;
  };
  const OperationDescriptor union_contract = changed([](json::Json& s) { s["anyOf"] = json::Json::array(); });
  const OperationDescriptor unlisted = changed([](json::Json& s) { s["required"].push_back("not_a_property"); });
  const OperationDescriptor too_many = changed([](json::Json& s) {
    for (int k = 0; k < 31; ++k) s["required"].push_back("memo_id");
  });
  const std::string name_65(65, 'n');
  const OperationDescriptor long_name = changed([&name_65](json::Json& s) {
    s["properties"][name_65] = json::Json::object();
    s["required"].push_back(name_65);
  });
  const OperationDescriptor not_object = changed([](json::Json& s) { s["type"] = json::Json::array({"object"}); });

  struct Row {
    const char* name;
    const OperationDescriptor* descriptor;
    const char* request;
    json::Json missing;  // null: no "missing_fields"
  };
  const Row rows[] = {
      {"both missing", &plain, "{}", json::Json::array({"memo_id", "expected_revision"})},
      {"one missing", &plain, R"({"expected_revision":"r"})", json::Json::array({"memo_id"})},
      {"present as null counts as present", &plain, R"({"memo_id":null,"expected_revision":"r"})", nullptr},
      {"unknown key with one missing", &plain, R"({"memo_id":"m","x":1})", json::Json::array({"expected_revision"})},
      {"array request", &plain, "[]", nullptr},
      {"union contract", &union_contract, "{}", nullptr},
      {"required entry that is no property", &unlisted, "{}", nullptr},
      {"33 required entries", &too_many, "{}", nullptr},
      {"required name longer than 64 bytes", &long_name, "{}", nullptr},
      {"type that is not the string object", &not_object, "{}", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto checked = check_required_input_fields(*r.descriptor, parsed_request(r.request));
    ASSERT_FALSE(checked.has_value());
    const core::ApiError& error = checked.error();
    EXPECT_EQ(error.code, core::ErrorCode::InvalidArgument);
    EXPECT_EQ(error.message, "Arguments do not match the operation schema");
    EXPECT_TRUE(error.details.contains("argument_error"));
    EXPECT_TRUE(error.details.contains("argument_path"));
    if (r.missing.is_null()) {
      EXPECT_FALSE(error.details.contains("missing_fields"));
    } else {
      EXPECT_EQ(error.details["missing_fields"], r.missing);
    }
  }

  auto accepted = check_required_input_fields(plain, parsed_request(R"(["m","r",null])"));
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(*accepted, parsed_request(R"({"expected_revision":"r","memo_id":"m","note":null})"));
}

TEST(CheckRequiredInputFields, DescriptorWithoutNormaliserRefusesEveryRequest) {
  OperationDescriptor d = descriptor_for_two_fields();
  d.normalise = nullptr;
  auto checked = check_required_input_fields(d, parsed_request(R"({"memo_id":"m","expected_revision":"r"})"));
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(checked.error().code, core::ErrorCode::CapabilityUnavailable);
  EXPECT_EQ(checked.error().message, "A compiled operation input contract is required");
  EXPECT_TRUE(checked.error().retryable);
  EXPECT_TRUE(checked.error().details.is_null());
}

TEST(RequireIdempotencyKey, EmptyOrMissingIsRefused) {
  EXPECT_EQ(require_idempotency_key(" ").value(), " ");
  EXPECT_EQ(require_idempotency_key("k1").value(), "k1");
  for (std::optional<std::string> key : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    auto refused = require_idempotency_key(key);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, core::ErrorCode::InvalidArgument);
    EXPECT_EQ(refused.error().message, "A nonempty idempotency key is required");
    EXPECT_FALSE(refused.error().retryable);
    EXPECT_TRUE(refused.error().details.is_null());
  }
}

TEST(DomainDescription, ExactIdsAndFallback) {
  EXPECT_EQ(domain_description("memos"),
            "Saved memo identity, metadata, counting and search. Metadata reads do not contain the body.");
  EXPECT_EQ(domain_description("help"), "Versioned product instructions and exact section references.");
  for (const char* other : {"Memos", "", "resources", "memos "})
    EXPECT_EQ(domain_description(other), "Application operations and resource controls.") << other;
}

TEST(HelpCitationSectionId, Cases) {
  constexpr const char* kUuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  struct Row {
    std::string token;
    std::optional<std::string> id;
  };
  const Row rows[] = {
      {"[[help:0F8FAD5B-D9CB-469F-A165-70867728950E|Hotkeys]]", kUuid},
      {std::string("[[help:") + kUuid + "]]", kUuid},
      {"[[help:0f8fad5b%2Dd9cb-469f-a165-70867728950e]]", kUuid},
      {"[[help:0f8fad5b-d9cb-469f-a165-70867728950e|a\nb]]", std::nullopt},
      {"[[help:0f8fad5b-d9cb-469f-a165-70867728950e|a]b]]", std::nullopt},
      {"[[help:0f8fad5b-d9cb-469f-a165-70867728950|x]]", std::nullopt},
      {"[[help:0f8fad5b%zzd9cb-469f-a165-70867728950e]]", std::nullopt},
      {"[[help:0f8fad5b d9cb-469f-a165-70867728950e]]", std::nullopt},
      {"[[help:0f8fad5b-d9cb-469f-a165-70867728950e", std::nullopt},
      {"[[help:]]", std::nullopt},
      {"[[hel]]", std::nullopt},
      {"[[help:0f8fad5bxd9cb-469f-a165-70867728950e]]", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.token);
    EXPECT_EQ(help_citation_section_id(r.token), r.id);
  }
}

TEST(ApiLimitsJson, ReadsObjectAndArrayForms) {
  const ApiLimits published = published_limits();
  EXPECT_EQ(json::decode_value<ApiLimits>(parsed_request("[1048576,200,262144,null]")).value(), published);
  EXPECT_EQ(json::decode_value<ApiLimits>(
                parsed_request(R"({"frame_bytes":1048576,"page_size":200,"binary_chunk_bytes":262144,"x":1})"))
                .value(),
            published);
  struct Row {
    const char* input;
    const char* error;
  };
  const Row rows[] = {
      {"[1048576,200,262144]", "invalid length 3, expected struct ApiLimits with 4 elements"},
      {"[1,2,3,4,5]", "invalid length 5, expected fewer elements in array"},
      {R"({"frame_bytes":1,"page_size":2})", "missing field `binary_chunk_bytes`"},
      {R"({"frame_bytes":-1,"page_size":2,"binary_chunk_bytes":3})", "invalid value: integer `-1`, expected usize"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.input);
    auto decoded = json::decode_value<ApiLimits>(parsed_request(r.input));
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().message, r.error);
  }
}

}  // namespace
}  // namespace quillet::application_api_types
