#include "agent_task/interp/argument_envelopes.h"

#include <gtest/gtest.h>

#include "core/api_args.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"
#include "core/json/write.h"

namespace quillet::agent_task::envelope_test_types {

struct Decision {
  std::string choice;
  std::optional<std::string> note;
};
const core::json::RecordSpec& describe(const Decision*) {
  static const auto spec = core::json::record<Decision>("Decision", core::json::closed)
                               .field<&Decision::choice>("choice")
                               .field<&Decision::note>("note")
                               .build();
  return spec;
}
struct Resolve {
  std::string preview_token;
  Decision decision;
};
const core::json::RecordSpec& describe(const Resolve*) {
  static const auto spec = core::json::record<Resolve>("Resolve", core::json::closed)
                               .field<&Resolve::preview_token>("preview_token")
                               .field<&Resolve::decision>("decision")
                               .build();
  return spec;
}
struct KeyedResolve {
  std::string preview_token;
  Decision decision;
  std::string idempotency_key;
};
const core::json::RecordSpec& describe(const KeyedResolve*) {
  static const auto spec = core::json::record<KeyedResolve>("KeyedResolve", core::json::closed)
                               .field<&KeyedResolve::preview_token>("preview_token")
                               .field<&KeyedResolve::decision>("decision")
                               .field<&KeyedResolve::idempotency_key>("idempotency_key")
                               .build();
  return spec;
}
struct Target {
  std::string memo_id;
};
const core::json::RecordSpec& describe(const Target*) {
  static const auto spec =
      core::json::record<Target>("Target", core::json::closed).field<&Target::memo_id>("memo_id").build();
  return spec;
}
struct Batch {
  std::vector<Target> targets;
};
const core::json::RecordSpec& describe(const Batch*) {
  static const auto spec =
      core::json::record<Batch>("Batch", core::json::closed).field<&Batch::targets>("targets").build();
  return spec;
}
struct PairedBatch {
  std::vector<Target> targets;
};
const core::json::RecordSpec& describe(const PairedBatch*) {
  static const auto spec = core::json::record<PairedBatch>("PairedBatch", core::json::closed)
                               .field<&PairedBatch::targets>("targets", core::json::min_length(2))
                               .build();
  return spec;
}
struct Twice {
  Decision first;
  Decision second;
};
const core::json::RecordSpec& describe(const Twice*) {
  static const auto spec = core::json::record<Twice>("Twice", core::json::closed)
                               .field<&Twice::first>("first")
                               .field<&Twice::second>("second")
                               .build();
  return spec;
}
struct Loose {
  Decision decision;
};
const core::json::RecordSpec& describe(const Loose*) {
  static const auto spec =
      core::json::record<Loose>("Loose", core::json::open).field<&Loose::decision>("decision").build();
  return spec;
}

}  // namespace quillet::agent_task::envelope_test_types

namespace quillet::agent_task::interp {
namespace {

using namespace envelope_test_types;
using application_api_types::OperationDescriptor;

template <class T>
OperationDescriptor envelope_operation(bool requires_idempotency = false) {
  OperationDescriptor d;
  d.id = "conflicts.resolve";
  d.input_schema = application_api_types::PublishedSchema(core::json::root_schema<T>());
  d.normalise = &core::normalize_arguments<T>;
  d.requires_idempotency = requires_idempotency;
  return d;
}

Json envelope_json(const std::string& text) {
  auto value = core::json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : Json();
}

TEST(ArgumentEnvelopes, RepairsAndRefusals) {
  OperationDescriptor without_contract = envelope_operation<Resolve>();
  without_contract.normalise = nullptr;
  struct Case {
    const char* name;
    OperationDescriptor operation;
    std::string arguments;
    const char* envelope;  // null: none
  };
  const std::vector<Case> cases = {
      {"fields moved into the closed property", envelope_operation<Resolve>(),
       R"({"preview_token":"t","choice":"keep","note":"n"})",
       R"({"decision":{"choice":"keep","note":"n"},"preview_token":"t"})"},
      {"placeholder key only for the check", envelope_operation<KeyedResolve>(true),
       R"({"preview_token":"t","choice":"keep"})", R"({"decision":{"choice":"keep"},"preview_token":"t"})"},
      {"a given key stays", envelope_operation<KeyedResolve>(true),
       R"({"preview_token":"t","choice":"keep","idempotency_key":"k"})",
       R"({"decision":{"choice":"keep"},"idempotency_key":"k","preview_token":"t"})"},
      {"already valid", envelope_operation<Resolve>(), R"({"preview_token":"t","decision":{"choice":"c"}})", nullptr},
      {"a key no property declares", envelope_operation<Resolve>(), R"({"preview_token":"t","colour":"red"})", nullptr},
      {"not an object", envelope_operation<Resolve>(), R"(["choice"])", nullptr},
      {"an array property gets one element", envelope_operation<Batch>(), R"({"memo_id":"m"})",
       R"({"targets":[{"memo_id":"m"}]})"},
      {"an array property of at least two is skipped", envelope_operation<PairedBatch>(), R"({"memo_id":"m"})",
       nullptr},
      {"two missing properties: neither candidate holds both", envelope_operation<Twice>(), R"({"choice":"c"})",
       nullptr},
      {"an open top-level schema", envelope_operation<Loose>(), R"({"choice":"c"})", nullptr},
      {"no compiled input contract", without_contract, R"({"preview_token":"t","choice":"keep"})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto envelope = build_argument_envelope(c.operation, envelope_json(c.arguments));
    ASSERT_EQ(envelope.has_value(), c.envelope != nullptr) << (envelope ? core::json::write_compact(*envelope) : "");
    if (envelope) {
      EXPECT_EQ(core::json::write_compact(*envelope), c.envelope);
    }
  }
}

TEST(ArgumentEnvelopes, AdmissionBudget) {
  const OperationDescriptor operation = envelope_operation<Resolve>();
  // {"choice":"<x>","preview_token":"t"}: 33 bytes around the choice text.
  const auto arguments = [](std::size_t bytes) {
    return Json{{"preview_token", "t"}, {"choice", std::string(bytes - 33, 'x')}};
  };
  EXPECT_EQ(core::json::compact_len(arguments(768)), 768u);
  EXPECT_TRUE(fits_envelope_budget(arguments(768)));
  EXPECT_FALSE(fits_envelope_budget(arguments(769)));
  EXPECT_TRUE(build_argument_envelope(operation, arguments(768)).has_value());
  EXPECT_FALSE(build_argument_envelope(operation, arguments(769)).has_value());
}

TEST(ArgumentEnvelopes, SchemaShapesTheRepairRefuses) {
  // A descriptor whose input schema is written by hand; the normaliser accepts any object holding "target".
  const auto operation = [](const std::string& schema) {
    OperationDescriptor d;
    d.input_schema = application_api_types::PublishedSchema(envelope_json(schema));
    d.normalise = [](const Json& request) -> std::expected<Json, core::ApiError> {
      if (request.contains("target")) return request;
      return std::unexpected(core::ApiError{});
    };
    return d;
  };
  const std::string closed_item = R"({"type":"object","additionalProperties":false,"properties":{"a":{}}})";
  struct Case {
    const char* name;
    std::string schema;
    bool envelope;
  };
  const Case cases[] = {
      {"a closed object property",
       R"({"type":"object","additionalProperties":false,"required":["target"],"properties":{"target":)" + closed_item +
           "}}",
       true},
      {"array without items ends the build",
       R"({"type":"object","additionalProperties":false,"required":["list","target"],
           "properties":{"list":{"type":"array"},"target":)" +
           closed_item + "}}",
       false},
      {"required key without a property ends the build",
       R"({"type":"object","additionalProperties":false,"required":["ghost","target"],"properties":{"target":)" +
           closed_item + "}}",
       false},
      {"maxItems 0 skips the array property",
       R"({"type":"object","additionalProperties":false,"required":["target"],
           "properties":{"target":{"type":"array","maxItems":0,"items":)" +
           closed_item + "}}}",
       false},
      {"minItems written as a float is ignored",
       R"({"type":"object","additionalProperties":false,"required":["target"],
           "properties":{"target":{"type":"array","minItems":2.0,"items":)" +
           closed_item + "}}}",
       true},
      {"without additionalProperties false at the top",
       R"({"type":"object","required":["target"],"properties":{"target":)" + closed_item + "}}", false},
      {"a target whose properties miss the key",
       R"({"type":"object","additionalProperties":false,"required":["target"],
           "properties":{"target":{"type":"object","additionalProperties":false,"properties":{"b":{}}}}})",
       false},
      {"the same repair found twice is ambiguous",
       R"({"type":"object","additionalProperties":false,"required":["target","target"],"properties":{"target":)" +
           closed_item + "}}",
       false},
      {"no required array",
       R"({"type":"object","additionalProperties":false,"properties":{"target":)" + closed_item + "}}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(build_argument_envelope(operation(c.schema), envelope_json(R"({"a":1})")).has_value(), c.envelope);
  }
}

TEST(ArgumentEnvelopes, ReferenceChainsAndBuildingBlocks) {
  // "#/$defs/d0" -> d1 -> ... -> dN, which is a closed object.
  const auto chain = [](int links) {
    Json root = Json::object();
    Json& defs = root["$defs"];
    for (int k = 0; k + 1 < links; ++k)
      defs["d" + std::to_string(k)] = Json{{"$ref", "#/$defs/d" + std::to_string(k + 1)}};
    defs["d" + std::to_string(links - 1)] = Json{{"type", "object"}};
    root["start"] = Json{{"$ref", "#/$defs/d0"}};
    return root;
  };
  for (int links : {1, 15, 16}) {
    SCOPED_TRACE(links);
    const Json root = chain(links);
    const Json* resolved = resolve_schema_refs(root["start"], root);
    EXPECT_EQ(resolved != nullptr, links <= 15);
  }
  const Json root = envelope_json(R"({"a":{"$ref":""},"b":{"$ref":"x"},"c":{"$ref":"#/nope"},"d":{"$ref":5},
    "e":{"$ref":"#"},"f~g/h":{"t":1},"i":{"$ref":"#/f~0g~1h"}})");
  EXPECT_EQ(resolve_schema_refs(root["a"], root), nullptr);
  EXPECT_EQ(resolve_schema_refs(root["b"], root), nullptr);
  EXPECT_EQ(resolve_schema_refs(root["c"], root), nullptr);
  EXPECT_EQ(resolve_schema_refs(root["d"], root), &root["d"]);
  EXPECT_EQ(resolve_schema_refs(root["i"], root), &root["f~g/h"]);

  const auto undeclared =
      collect_undeclared_entries(envelope_json(R"({"a":1,"b":[2],"c":3})"), envelope_json(R"({"a":{},"c":{}})"));
  ASSERT_EQ(undeclared.size(), 1u);
  EXPECT_EQ(undeclared.at("b"), Json::array({2}));
  EXPECT_FALSE(has_undeclared_key(undeclared, envelope_json(R"({"properties":{"b":{}}})")));
  EXPECT_TRUE(has_undeclared_key(undeclared, envelope_json(R"({"properties":{}})")));
  EXPECT_TRUE(has_undeclared_key(undeclared, envelope_json(R"({"type":"object"})")));
  EXPECT_TRUE(any_required_missing(envelope_json(R"(["a","z"])"), envelope_json(R"({"a":1})")));
  EXPECT_FALSE(any_required_missing(envelope_json(R"(["a",5])"), envelope_json(R"({"a":1})")));
}

TEST(ArgumentEnvelopes, IdentifiersByUuid) {
  const core::Uuid uuid = *core::Uuid::parse_canonical("0123abcd-4567-89ab-cdef-0123456789ab");
  const std::set<std::string> ids = {"0123abcd456789abcdef0123456789ab", "0123ABCD-4567-89AB-CDEF-0123456789AB",
                                     "not a uuid", "ffffffff-ffff-ffff-ffff-ffffffffffff"};
  auto at = ids.cbegin();
  EXPECT_EQ(find_id_by_uuid(at, ids.cend(), uuid), "0123ABCD-4567-89AB-CDEF-0123456789AB");
  EXPECT_EQ(find_id_by_uuid(at, ids.cend(), uuid), "0123abcd456789abcdef0123456789ab");
  EXPECT_EQ(find_id_by_uuid(at, ids.cend(), uuid), std::nullopt);
  const std::set<std::string> others = {"{0123abcd-4567-89ab-cdef-0123456789ac}", "x"};
  auto other = others.cbegin();
  EXPECT_EQ(find_id_by_uuid(other, others.cend(), uuid), std::nullopt);
  const std::set<std::string> forms = {"urn:uuid:0123abcd-4567-89ab-cdef-0123456789ab"};
  auto form = forms.cbegin();
  EXPECT_EQ(find_id_by_uuid(form, forms.cend(), uuid), "urn:uuid:0123abcd-4567-89ab-cdef-0123456789ab");
}

}  // namespace
}  // namespace quillet::agent_task::interp
