#include "application_api_types/catalogue.h"

#include <algorithm>
#include <future>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "application_api_types/capabilities.h"
#include "application_api_types/contract.h"
#include "application_api_types/self_description.h"
#include "core/crypto.h"
#include "core/json/codec_io.h"
#include "core/json/parse.h"

namespace quillet::application_api_types {
namespace {

namespace json = core::json;

bool left_out(std::string_view id) {
  for (const UnjoinedOperation& op : unjoined_operations())
    if (op.id == id) return true;
  return false;
}

const OperationDescriptor& catalogued(std::string_view id) {
  const OperationDescriptor* d = search_operation_table(id);
  if (d == nullptr) ADD_FAILURE() << id << " is not catalogued";
  static const OperationDescriptor none;
  return d != nullptr ? *d : none;
}

TEST(OperationCatalogue, SortedUniqueAndWholeOnEveryDescriptor) {
  const auto& catalogue = operation_catalogue();
  ASSERT_FALSE(catalogue.empty());
  EXPECT_EQ(catalogue_defect(catalogue), std::nullopt);
  for (std::size_t k = 0; k < catalogue.size(); ++k) {
    const OperationDescriptor& d = catalogue[k];
    SCOPED_TRACE(d.id);
    if (k > 0) {
      EXPECT_LT(catalogue[k - 1].id, d.id);
    }
    EXPECT_EQ(d.tool_name, tool_name_for(d.id));
    EXPECT_EQ(d.e2e_case_ids, std::vector<std::string>{"mcp." + d.id});
    EXPECT_NE(d.normalise, nullptr);
    for (const json::Json* schema : {&d.input_schema, &d.output_schema}) {
      ASSERT_TRUE(schema->is_object());
      EXPECT_TRUE(schema->contains("type"));
      EXPECT_EQ((*schema)["$schema"], "https://json-schema.org/draft/2020-12/schema");
    }
    EXPECT_EQ(d.guidance.domain, discovery_domain_of(d.id));
    EXPECT_FALSE(d.guidance.search_terms.empty());
    if (d.effect == Effect::Read) {
      EXPECT_TRUE(d.preconditions.empty());
    } else {
      EXPECT_TRUE(d.requires_idempotency);
    }
    // The published examples are requests the operation accepts unchanged in meaning.
    for (const json::Json& example : d.guidance.examples) EXPECT_TRUE(d.normalise(example).has_value()) << example;
    // The same step built every descriptor: its writer gives all sixteen keys in order.
    const json::Json written = *json::parse(write_descriptor_json(d));
    EXPECT_EQ(written.size(), 16u);
  }
}

TEST(OperationCatalogue, CapabilitiesDescriptor) {
  const OperationDescriptor& d = catalogued("app.capabilities");
  EXPECT_EQ(d.tool_name, "app_capabilities");
  EXPECT_EQ(d.cli_command, "qlt capabilities");
  EXPECT_EQ(d.effect, Effect::Read);
  EXPECT_EQ(d.target, "app");
  EXPECT_EQ(d.result_kind, ResultKind::Capabilities);
  EXPECT_EQ(d.result_resource_kind, std::nullopt);
  EXPECT_EQ(d.memo_citation_effect, MemoCitationEffect::None);
  EXPECT_TRUE(d.preconditions.empty());
  EXPECT_EQ(d.description.size(), 124u);
  EXPECT_EQ(d.input_schema, root_contract<Empty>());
  EXPECT_FALSE(d.input_schema.contains("$defs"));

  const json::Json& out = d.output_schema;
  EXPECT_EQ(out["title"], "AppCapabilities");
  EXPECT_EQ(out["required"],
            json::Json::array({"api_version", "development", "full_parity", "catalogue_digest", "operations", "limits",
                               "editor_connected", "document_renderer_ready", "excluded", "limitations"}));
  EXPECT_FALSE(out.contains("additionalProperties"));
  EXPECT_FALSE(out.contains("description"));
  EXPECT_EQ(out["properties"]["operations"]["items"], json::Json({{"$ref", "#/$defs/OperationDescriptor"}}));
  ASSERT_TRUE(out["$defs"].contains("ApiLimits"));
  EXPECT_EQ(out["$defs"]["ApiLimits"]["required"],
            json::Json::array({"frame_bytes", "page_size", "binary_chunk_bytes"}));
  EXPECT_EQ(out["$defs"]["ApiLimits"]["properties"]["document_codec_bytes"],
            json::Json({{"type", {"integer", "null"}},
                        {"format", "uint"},
                        {"minimum", 0},
                        {"description", "None means no independent total-document admission."}}));
}

TEST(OperationCatalogue, DerivedNamesAndConstantsOfCoreOperations) {
  struct Row {
    const char* id;
    const char* cli;
    Effect effect;
    ResultKind kind;
    std::optional<ResourceKind> resource;
    MemoCitationEffect citation;
    bool revision;
    bool idempotency;
  };
  const Row rows[] = {
      {"app.identity", "qlt call app.identity --input REQUEST.json", Effect::Read, ResultKind::AppIdentity,
       std::nullopt, MemoCitationEffect::None, false, false},
      {"schema.get", "qlt schema OPERATION", Effect::Read, ResultKind::Schema, std::nullopt, MemoCitationEffect::None,
       false, false},
      {"operations.find", "qlt operations --operation OPERATION --idempotency-key KEY", Effect::Read,
       ResultKind::Receipt, std::nullopt, MemoCitationEffect::None, false, false},
      {"memos.list", "qlt memos list", Effect::Read, ResultKind::MemoPage, ResourceKind::Memo, MemoCitationEffect::Read,
       false, false},
      {"memos.search", "qlt memos search", Effect::Read, ResultKind::MemoPage, ResourceKind::Memo,
       MemoCitationEffect::Read, false, false},
      {"memos.count", "qlt memos count", Effect::Read, ResultKind::MemoCount, std::nullopt, MemoCitationEffect::None,
       false, false},
      {"tools.search", "qlt call tools.search --input REQUEST.json", Effect::Read, ResultKind::ToolSearch, std::nullopt,
       MemoCitationEffect::None, false, false},
      {"tools.domains", "qlt call tools.domains --input REQUEST.json", Effect::Read, ResultKind::ToolDomains,
       std::nullopt, MemoCitationEffect::None, false, false},
      {"help.read", "qlt call help.read --input REQUEST.json", Effect::Read, ResultKind::HelpRead, std::nullopt,
       MemoCitationEffect::None, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    // An operation whose contracts are not registered is checked once they are.
    if (left_out(r.id)) continue;
    const OperationDescriptor& d = catalogued(r.id);
    EXPECT_EQ(d.cli_command, r.cli);
    EXPECT_EQ(d.effect, r.effect);
    EXPECT_EQ(d.result_kind, r.kind);
    EXPECT_EQ(d.result_resource_kind, r.resource);
    EXPECT_EQ(d.memo_citation_effect, r.citation);
    EXPECT_EQ(d.requires_revision, r.revision);
    EXPECT_EQ(d.requires_idempotency, r.idempotency);
  }
  EXPECT_EQ(catalogued("schema.get").input_schema["type"], "object");
  EXPECT_TRUE(catalogued("schema.get").input_schema.contains("anyOf"));
  EXPECT_EQ(catalogued("app.identity").normalise, catalogued("tools.domains").normalise);
}

TEST(OperationCatalogue, CommandLineForms) {
  struct Row {
    const char* id;
    const char* cli;
  };
  const Row rows[] = {
      {"documents.read_range", "qlt documents read-range"},
      {"memos.search_semantic", "qlt memos search-semantic"},
      {"memos.tags.add", "qlt memos tags add"},
      {"memos.delete_many", "qlt memos delete-many"},
      {"drafts.select_text_layer", "qlt drafts select-text-layer"},
      {"editor.get_selection", "qlt editor get-selection"},
      {"request_context.read", "qlt call request_context.read --input REQUEST.json"},
      {"app.context", "qlt call app.context --input REQUEST.json"},
      {"help.search", "qlt call help.search --input REQUEST.json"},
      {"operations.get", "qlt operations OPERATION_ID"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(cli_command_for(r.id), r.cli);
  }
  EXPECT_EQ(tool_name_for("documents.read_range"), "documents_read_range");
  EXPECT_EQ(tool_name_for("memos.tags.add"), "memos_tags_add");
}

TEST(OperationCatalogue, LookupIsExact) {
  const auto& catalogue = operation_catalogue();
  EXPECT_EQ(search_operation_table(catalogue.front().id), &catalogue.front());
  EXPECT_EQ(search_operation_table(catalogue.back().id), &catalogue.back());
  for (const char* id : {"", "a", "zzz", "memos", "memos.list ", "Memos.list", "app.capabilitie"})
    EXPECT_EQ(search_operation_table(id), nullptr) << id;
  EXPECT_EQ(search_sorted_descriptors({}, "memos.list"), nullptr);
}

// A descriptor with only what the catalogue's checks read.
OperationDescriptor bare_descriptor(std::string id, Effect effect = Effect::Read) {
  OperationDescriptor d;
  d.tool_name = tool_name_for(id);
  d.cli_command = cli_command_for(id);
  d.id = std::move(id);
  d.effect = effect;
  return d;
}

TEST(OperationCatalogue, SortAndDefects) {
  std::vector<OperationDescriptor> list;
  for (const char* id : {"memos.delete_preview", "app.identity", "memos.delete", "app.context", "memos.tags.add",
                         "memos.delete_many", "app.capabilities", "memos.set_pinned"})
    list.push_back(bare_descriptor(id));
  sort_by_id(list);
  std::vector<std::string> ids;
  for (const auto& d : list) ids.push_back(d.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"app.capabilities", "app.context", "app.identity", "memos.delete",
                                           "memos.delete_many", "memos.delete_preview", "memos.set_pinned",
                                           "memos.tags.add"}));
  EXPECT_EQ(catalogue_defect(list), std::nullopt);

  struct Row {
    const char* name;
    std::vector<OperationDescriptor> list;
    const char* defect;
  };
  OperationDescriptor same_tool = bare_descriptor("memos_list");
  same_tool.tool_name = "memos_list";
  OperationDescriptor same_cli = bare_descriptor("memos.list_x");
  same_cli.cli_command = "qlt memos list";
  const Row rows[] = {
      {"repeated id",
       {bare_descriptor("memos.list"), bare_descriptor("memos.list")},
       "Duplicate operation id memos.list"},
      {"repeated tool name", {bare_descriptor("memos.list"), same_tool}, "Duplicate tool name memos_list"},
      {"repeated command", {bare_descriptor("memos.list"), same_cli}, "Duplicate command line qlt memos list"},
      {"write without preconditions",
       {bare_descriptor("memos.list"), bare_descriptor("memos.rename", Effect::Write)},
       "Missing shared mutation preconditions for memos.rename"},
      {"execute without preconditions",
       {bare_descriptor("memos.list", Effect::Execute)},
       "Missing shared mutation preconditions for memos.list"},
  };
  for (Row r : rows) {
    SCOPED_TRACE(r.name);
    sort_by_id(r.list);
    EXPECT_EQ(catalogue_defect(r.list), r.defect);
  }
}

TEST(OperationCatalogueDeathTest, FatalDefectsOfDeclarations) {
  EXPECT_DEATH(finish_root_contract(json::Json::array()), "object schema");
  EXPECT_DEATH(operation_discovery("nowhere.list", ""), "Classify the new application operation namespace: nowhere");
  EXPECT_EQ(finish_root_contract(json::Json{{"anyOf", json::Json::array()}})["type"], "object");
  EXPECT_EQ(finish_root_contract(json::Json{{"type", "string"}})["type"], "string");
}

TEST(OperationCatalogue, BuiltOnceForConcurrentFirstUsers) {
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  auto first_user = [start] {
    start.wait();
    return &operation_catalogue();
  };
  auto a = std::async(std::launch::async, first_user);
  auto b = std::async(std::launch::async, first_user);
  go.set_value();
  EXPECT_EQ(a.get(), b.get());
}

TEST(RegisteredContracts, EachOnceUnderItsTitle) {
  const auto contracts = registered_contracts();
  for (std::size_t k = 0; k < contracts.size(); ++k) {
    const Contract& c = contracts[k];
    SCOPED_TRACE(c.name);
    if (k > 0) {
      EXPECT_LT(contracts[k - 1].name, c.name);
    }
    EXPECT_EQ(c.root_schema()["title"], c.name);
    EXPECT_EQ(find_contract(c.name), &c);
  }
  EXPECT_EQ(find_contract("NoSuchContract"), nullptr);
}

TEST(OperationCatalogue, OperationsLeftOutNameTheirMissingContracts) {
  const auto unjoined = unjoined_operations();
  for (const UnjoinedOperation& op : unjoined) {
    SCOPED_TRACE(op.id);
    EXPECT_EQ(search_operation_table(op.id), nullptr);
    EXPECT_FALSE(op.missing_contracts.empty());
    for (std::string_view name : op.missing_contracts) EXPECT_EQ(find_contract(name), nullptr);
  }
  // The operations whose contracts the library registers are catalogued.
  for (const char* id :
       {"app.capabilities", "app.identity", "schema.get", "tools.search", "tools.domains", "help.search", "help.read"})
    EXPECT_NE(search_operation_table(id), nullptr) << id;
}

TEST(OperationCatalogue, EveryDomainBuilderStandsInTheCatalogueAsBuilt) {
  for (DomainBuilder build : domain_builders()) {
    for (const OperationDescriptor& d : build()) {
      SCOPED_TRACE(d.id);
      const OperationDescriptor* catalogued = search_operation_table(d.id);
      ASSERT_NE(catalogued, nullptr);
      EXPECT_EQ(write_descriptor_json(*catalogued), write_descriptor_json(d));
    }
  }
}

TEST(OperationCatalogue, OwnTableHasTheCoreBlockAndExactDescriptions) {
  const std::vector<OwnOperation> own = own_operations();
  ASSERT_EQ(own.size(), 37u);
  EXPECT_EQ(own.front().spec.id, "app.capabilities");
  EXPECT_EQ(own[25].spec.id, "drafts.discard");
  // Byte lengths of the published descriptions, which tell a changed character.
  const std::pair<const char*, std::size_t> lengths[] = {
      {"app.capabilities", 124},
      {"app.identity", 208},
      {"schema.get", 183},
      {"operations.get", 244},
      {"operations.find", 293},
      {"memos.list", 106},
      {"memos.search", 102},
      {"memos.count", 154},
      {"memos.get", 43},
      {"documents.read", 272},
      {"documents.read_range", 76},
      {"documents.validate", 63},
      {"tools.domains", 93},
      {"tools.search", 281},
      {"documents.edit", 218},
      {"documents.replace", 186},
      {"memos.create", 222},
      {"memos.duplicate", 401},
      {"memos.update", 398},
      {"memos.delete", 228},
      {"memos.set_pinned", 32},
      {"drafts.select_text_layer", 508},
      {"drafts.create", 153},
      {"drafts.list", 70},
      {"drafts.get", 93},
      {"drafts.update", 241},
      {"drafts.commit", 171},
      {"drafts.discard", 57},
      {"documents.import", 753},
      {"request_context.read", 721},
      {"analysis.deep_analyze", 687},
      {"operations.result_read", 640},
      {"memos.search_semantic", 377},
      {"editor.get_draft", 201},
      {"editor.get_selection", 365},
      {"editor.apply", 307},
      {"editor.save", 428},
  };
  for (const auto& [id, length] : lengths) {
    SCOPED_TRACE(id);
    auto it = std::find_if(own.begin(), own.end(), [&](const OwnOperation& op) { return op.spec.id == id; });
    ASSERT_NE(it, own.end());
    EXPECT_EQ(it->spec.description.size(), length);
  }
  for (const OwnOperation& op : own) {
    SCOPED_TRACE(op.spec.id);
    // Every write needs an idempotency key; every write but the two creates needs a revision.
    if (op.spec.effect == Effect::Write) {
      EXPECT_TRUE(op.spec.requires_idempotency);
      EXPECT_EQ(op.spec.requires_revision, op.spec.id != "memos.create" && op.spec.id != "drafts.create");
      EXPECT_TRUE(find_preconditions(op.spec.id).has_value());
    }
  }
}

TEST(CapabilitiesAnswer, FixedValuesDigestAndReadOnlyView) {
  const auto& catalogue = operation_catalogue();
  const AppCapabilities all = capabilities_answer(catalogue, false, {true, false});
  EXPECT_EQ(all.api_version, 2u);
  EXPECT_FALSE(all.development);
  EXPECT_TRUE(all.full_parity);
  EXPECT_TRUE(all.editor_connected);
  EXPECT_FALSE(all.document_renderer_ready);
  EXPECT_EQ(all.operations.size(), catalogue.size());
  EXPECT_EQ(all.excluded, (std::vector<std::string>{"settings", "trash"}));
  ASSERT_EQ(all.limitations.size(), 3u);
  EXPECT_EQ(all.limitations[1],
            "Editor and screen operations require a live eligible application view; model jobs require available "
            "configured models");
  EXPECT_EQ(json::to_text(all.limits),
            R"({"frame_bytes":1048576,"page_size":200,"binary_chunk_bytes":262144,"document_codec_bytes":null})");

  std::string joined = "[";
  for (std::size_t k = 0; k < catalogue.size(); ++k) joined += (k ? "," : "") + write_descriptor_json(catalogue[k]);
  EXPECT_EQ(all.catalogue_digest, core::sha256_hex(joined + "]"));
  EXPECT_EQ(catalogue_digest({}), core::sha256_hex("[]"));

  // A read-only caller sees the reads only, and their own digest.
  std::vector<OperationDescriptor> mixed = {catalogue.front(), bare_descriptor("memos.delete", Effect::Write)};
  const AppCapabilities reads = capabilities_answer(mixed, true, {});
  ASSERT_EQ(reads.operations.size(), 1u);
  EXPECT_EQ(reads.operations[0].id, catalogue.front().id);
  EXPECT_NE(reads.catalogue_digest, capabilities_answer(mixed, false, {}).catalogue_digest);

  // The written answer is the record's own writing.
  for (bool read_only : {false, true}) {
    EXPECT_EQ(write_capabilities_answer(mixed, read_only, {true, false}),
              json::to_text(capabilities_answer(mixed, read_only, {true, false})));
  }
  EXPECT_EQ(write_capabilities_answer(catalogue, false, {}), json::to_text(capabilities_answer(catalogue, false, {})));
}

TEST(DescriptorJson, SixteenKeysInDeclarationOrderWithNullResourceKind) {
  const OperationDescriptor& d = catalogued("tools.domains");
  const std::string text = write_descriptor_json(d);
  std::size_t at = 0;
  for (const char* key : {"guidance", "id", "tool_name", "description", "effect", "target", "result_kind",
                          "result_resource_kind", "memo_citation_effect", "preconditions", "requires_revision",
                          "requires_idempotency", "cli_command", "e2e_case_ids", "input_schema", "output_schema"}) {
    const std::size_t found = text.find(std::string("\"") + key + "\":", at);
    ASSERT_NE(found, std::string::npos) << key;
    at = found;
  }
  EXPECT_NE(text.find(R"("result_resource_kind":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("guidance":{"domain":"context","use_when":)"), std::string::npos);
}

}  // namespace
}  // namespace quillet::application_api_types
