#include <gtest/gtest.h>

#include "application_api_types/labels/label_operations.h"
#include "application_api_types/labels/label_types.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

// The published body of one label: six properties produced in place, five required, no annotations.
constexpr const char* kLabelSnapshotBody =
    R"({"type":"object","additionalProperties":false,)"
    R"("properties":{"assigned_memo_count":{"type":"integer","format":"uint","minimum":0},)"
    R"("assignments_revision":{"type":"string"},"color":{"type":["string","null"]},)"
    R"("label_id":{"type":"string"},"name":{"type":"string"},"revision":{"type":"string"}},)"
    R"("required":["label_id","revision","name","assigned_memo_count","assignments_revision"]})";

TEST(LabelSnapshotSchema, RootOfTheGetsAndDefinitionOfTheLists) {
  const json::Json body = *json::parse(kLabelSnapshotBody);
  const std::vector<OperationDescriptor> ops = build_label_operations();
  for (const OperationDescriptor& d : ops) {
    if (d.id != "tags.get" && d.id != "categories.get") continue;
    SCOPED_TRACE(d.id);
    json::Json root = d.output_schema;
    EXPECT_EQ(root["title"], "LabelSnapshot");
    EXPECT_EQ(root["$schema"], "https://json-schema.org/draft/2020-12/schema");
    root.erase("title");
    root.erase("$schema");
    EXPECT_EQ(root, body);  // no "$defs", no description, no default
  }
  for (const OperationDescriptor& d : ops) {
    if (d.id != "tags.list" && d.id != "categories.list") continue;
    SCOPED_TRACE(d.id);
    EXPECT_EQ(d.output_schema["$defs"]["LabelSnapshot"], body);
    EXPECT_EQ(d.output_schema["properties"]["items"]["items"]["$ref"], "#/$defs/LabelSnapshot");
  }
  EXPECT_EQ(json::root_schema<LabelMutationResult>()["$defs"]["LabelSnapshot"], body);
}

TEST(LabelSnapshotSchema, WrittenWithEverySixKeys) {
  const LabelSnapshot plain{"l", "r", "n", std::nullopt, 0, "ar"};
  const json::Json written = json::to_value(plain);
  EXPECT_EQ(written.size(), 6u);
  EXPECT_TRUE(written["color"].is_null());
  // Reading takes an absent color as none, and refuses what the schema refuses.
  EXPECT_EQ(json::decode_value<LabelSnapshot>(
                *json::parse(R"({"label_id":"l","revision":"r","name":"n","assigned_memo_count":0,)"
                             R"("assignments_revision":"ar"})"))
                .value(),
            plain);
  for (const char* refused : {R"({"label_id":"l","revision":"r","name":"n","color":5,"assigned_memo_count":0,)"
                              R"("assignments_revision":"ar"})",
                              R"({"label_id":"l","revision":"r","name":"n","assigned_memo_count":-1,)"
                              R"("assignments_revision":"ar"})",
                              R"({"label_id":"l","revision":"r","name":"n","assigned_memo_count":2.5,)"
                              R"("assignments_revision":"ar"})",
                              R"({"label_id":"l","revision":"r","name":"n","assigned_memo_count":1,)"
                              R"("assignments_revision":"ar","x":1})"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(json::decode_value<LabelSnapshot>(*json::parse(refused)).has_value());
  }
}

}  // namespace
}  // namespace quillet::application_api_types
