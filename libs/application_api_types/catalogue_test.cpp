#include "application_api_types/catalogue.h"

#include <algorithm>
#include <future>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "application_api_types/capabilities.h"
#include "application_api_types/contract.h"
#include "application_api_types/descriptor_rows.h"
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
    for (const json::Json* schema : {&d.input_schema.get(), &d.output_schema.get()}) {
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
  using test_support::DescriptorRow;
  constexpr auto kNone = std::nullopt;
  constexpr auto kMemo = ResourceKind::Memo;
  constexpr auto kSession = ResourceKind::EditorSession;
  const DescriptorRow rows[] = {
      {"app.identity", "app_identity", "qlt call app.identity --input REQUEST.json", "app", Effect::Read,
       ResultKind::AppIdentity, kNone, MemoCitationEffect::None, false, false, "Empty", "AppConnectionIdentity"},
      {"schema.get", "schema_get", "qlt schema OPERATION", "schema", Effect::Read, ResultKind::Schema, kNone,
       MemoCitationEffect::None, false, false, "SchemaRequest", "SchemaResponse"},
      {"operations.find", "operations_find", "qlt operations --operation OPERATION --idempotency-key KEY", "receipt",
       Effect::Read, ResultKind::Receipt, kNone, MemoCitationEffect::None, false, false, "OperationKeyRequest",
       "OperationStatusResponse"},
      {"memos.list", "memos_list", "qlt memos list", "saved_memo", Effect::Read, ResultKind::MemoPage, kMemo,
       MemoCitationEffect::Read, false, false, "MemoQueryRequest", "MemoPage"},
      {"memos.search", "memos_search", "qlt memos search", "saved_memo", Effect::Read, ResultKind::MemoPage, kMemo,
       MemoCitationEffect::Read, false, false, "MemoQueryRequest", "MemoPage"},
      {"memos.count", "memos_count", "qlt memos count", "saved_memo", Effect::Read, ResultKind::MemoCount, kNone,
       MemoCitationEffect::None, false, false, "MemoCountRequest", "MemoCount"},
      {"memos.get", "memos_get", "qlt memos get", "saved_memo", Effect::Read, ResultKind::Memo, kMemo,
       MemoCitationEffect::Read, false, false, "MemoRequest", "MemoSnapshot"},
      {"documents.read", "documents_read", "qlt documents read", "live_memo", Effect::Read, ResultKind::Document, kMemo,
       MemoCitationEffect::Read, false, false, "DocumentRequest", "DocumentSnapshot"},
      {"documents.read_range", "documents_read_range", "qlt documents read-range", "live_memo", Effect::Read,
       ResultKind::Document, kMemo, MemoCitationEffect::Read, true, false, "RangeRequest", "DocumentSnapshot"},
      {"documents.validate", "documents_validate", "qlt documents validate", "live_memo", Effect::Read,
       ResultKind::Validation, kNone, MemoCitationEffect::None, true, false, "ValidateRequest", "ValidationResult"},
      {"tools.search", "tools_search", "qlt call tools.search --input REQUEST.json", "catalogue", Effect::Read,
       ResultKind::ToolSearch, kNone, MemoCitationEffect::None, false, false, "ToolSearchRequest", "ToolSearchPage"},
      {"tools.domains", "tools_domains", "qlt call tools.domains --input REQUEST.json", "catalogue", Effect::Read,
       ResultKind::ToolDomains, kNone, MemoCitationEffect::None, false, false, "Empty", "ToolDomains"},
      {"help.read", "help_read", "qlt call help.read --input REQUEST.json", "help", Effect::Read, ResultKind::HelpRead,
       kNone, MemoCitationEffect::None, false, false, "HelpReadRequest", "HelpReadResult"},
      {"documents.edit", "documents_edit", "qlt documents edit", "live_memo", Effect::Write, ResultKind::Mutation,
       kNone, MemoCitationEffect::Edited, true, true, "EditRequest", "DocumentEditResult"},
      {"documents.replace", "documents_replace", "qlt documents replace", "live_memo", Effect::Write,
       ResultKind::Mutation, kNone, MemoCitationEffect::Edited, true, true, "ReplaceRequest", "DocumentWriteResult"},
      {"memos.duplicate", "memos_duplicate", "qlt memos duplicate", "saved_memo", Effect::Write, ResultKind::Mutation,
       kNone, MemoCitationEffect::Created, true, true, "DuplicateRequest", "MutationResult"},
      {"memos.delete", "memos_delete", "qlt memos delete", "saved_memo", Effect::Write, ResultKind::Mutation, kNone,
       MemoCitationEffect::Deleted, true, true, "MutationRequest", "MutationResult"},
      {"memos.set_pinned", "memos_set_pinned", "qlt memos set-pinned", "saved_memo", Effect::Write,
       ResultKind::Mutation, kNone, MemoCitationEffect::Edited, true, true, "PinRequest", "MutationResult"},
      {"drafts.select_text_layer", "drafts_select_text_layer", "qlt drafts select-text-layer", "draft", Effect::Write,
       ResultKind::Mutation, kNone, MemoCitationEffect::Edited, true, true, "TextLayerSelectRequest",
       "TextLayerSelectionResult"},
      {"drafts.list", "drafts_list", "qlt drafts list", "draft", Effect::Read, ResultKind::MemoPage, kMemo,
       MemoCitationEffect::Read, false, false, "PageRequest", "MemoPage"},
      {"drafts.get", "drafts_get", "qlt drafts get", "draft", Effect::Read, ResultKind::Memo, kMemo,
       MemoCitationEffect::Read, false, false, "MemoRequest", "MemoSnapshot"},
      {"drafts.commit", "drafts_commit", "qlt drafts commit", "draft", Effect::Write, ResultKind::Mutation, kNone,
       MemoCitationEffect::Edited, true, true, "DraftCommitRequest", "MutationResult"},
      {"drafts.discard", "drafts_discard", "qlt drafts discard", "draft", Effect::Write, ResultKind::Mutation, kNone,
       MemoCitationEffect::Deleted, true, true, "MutationRequest", "MutationResult"},
      {"operations.result_read", "operations_result_read", "qlt operations result-read", "receipt", Effect::Read,
       ResultKind::OperationResultRead, kNone, MemoCitationEffect::None, false, false, "OperationResultReadRequest",
       "OperationResultRead"},
      {"memos.search_semantic", "memos_search_semantic", "qlt memos search-semantic", "memos", Effect::Read,
       ResultKind::SemanticSearch, kMemo, MemoCitationEffect::Read, false, false, "SemanticSearchRequest",
       "SemanticSearchPage"},
      {"editor.get_draft", "editor_get_draft", "qlt editor get-draft", "editor_draft", Effect::Read,
       ResultKind::EditorDraft, kSession, MemoCitationEffect::None, false, false, "EditorReadRequest",
       "EditorDraftPage"},
      {"editor.get_selection", "editor_get_selection", "qlt editor get-selection", "editor_selection", Effect::Read,
       ResultKind::EditorDraft, kSession, MemoCitationEffect::None, false, false, "EditorReadRequest",
       "EditorDraftPage"},
      {"editor.apply", "editor_apply", "qlt editor apply", "editor_draft", Effect::Write, ResultKind::EditorOperation,
       kSession, MemoCitationEffect::Edited, true, true, "EditorApplyRequest", "EditorOperationResult"},
      {"editor.save", "editor_save", "qlt editor save", "editor_draft", Effect::Write, ResultKind::EditorOperation,
       kSession, MemoCitationEffect::Edited, true, true, "EditorSaveRequest", "EditorOperationResult"},
  };
  for (const DescriptorRow& r : rows) {
    // An operation whose contracts are not registered is checked once they are.
    if (left_out(r.id)) continue;
    test_support::expect_descriptor(catalogued(r.id), r);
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
    EXPECT_EQ(c.schema().value()["title"], c.name);
    EXPECT_EQ(c.generate(), c.schema().value());
    EXPECT_EQ(&c.schema(), &c.schema());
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
  // The operations whose contracts the library registers are catalogued, with those of the domain builders.
  for (const char* id :
       {"app.capabilities", "app.identity", "schema.get", "tools.search", "tools.domains", "help.search", "help.read",
        "memos.list", "memos.search", "memos.count", "memos.get", "drafts.get", "drafts.list", "documents.read",
        "documents.read_range", "documents.validate", "documents.edit", "documents.replace", "memos.duplicate",
        "memos.delete", "memos.set_pinned", "drafts.discard", "drafts.commit", "drafts.select_text_layer",
        "operations.result_read", "memos.search_semantic", "editor.get_draft", "editor.get_selection", "editor.apply",
        "editor.save", "memos.delete_preview", "memos.delete_many", "memos.create", "drafts.create", "memos.update",
        "drafts.update", "request_context.read", "analysis.deep_analyze"})
    EXPECT_NE(search_operation_table(id), nullptr) << id;
}

// The whole catalogue: exactly the application's operations, each once under its own names, every write and
// execute operation recorded in the precondition table (catalogue_defect), nothing left waiting for a contract,
// and the same capabilities digest from two builds in one process.
TEST(OperationCatalogue, HoldsEveryOperationOfTheApplication) {
  const std::vector<std::string> expected = {
      "agents.cancel", "agents.correct", "agents.run", "agents.set_active", "analysis.deep_analyze",
      "app.capabilities", "app.context", "app.identity", "assistant.create", "assistant.delete",
      "assistant.export_get", "assistant.export_release", "assistant.exports", "assistant.get", "assistant.list",
      "assistant.messages", "assistant.read", "assistant.send", "assistant.voice_cancel", "assistant.voice_get",
      "assistant.voice_list", "assistant.voice_read", "assistant.voice_start", "assistant.voice_stop",
      "attachments.export_many", "attachments.get", "attachments.list", "attachments.remove",
      "attachments.remove_many", "capture.configure", "capture.start", "capture.status", "capture.stop",
      "categories.create", "categories.delete", "categories.get", "categories.list", "categories.update",
      "comments.add", "comments.get", "comments.list", "comments.remove", "comments.set", "conflicts.attachments",
      "conflicts.get", "conflicts.list", "conflicts.preview_resolution", "conflicts.read",
      "conflicts.read_attachment", "conflicts.resolve", "documents.edit", "documents.export", "documents.import",
      "documents.read", "documents.read_range", "documents.replace", "documents.validate", "drafts.commit",
      "drafts.create", "drafts.discard", "drafts.get", "drafts.list", "drafts.select_text_layer", "drafts.update",
      "drawings.export", "drawings.get", "drawings.save", "editor.apply", "editor.get_draft", "editor.get_selection",
      "editor.save", "exports.get", "exports.list", "exports.release", "exports.start", "exports.status",
      "folders.contents", "folders.create", "folders.delete", "folders.delete_preview", "folders.get", "folders.list",
      "folders.move", "folders.reorder", "folders.update", "help.read", "help.search", "jobs.cancel", "jobs.get",
      "jobs.input_read", "jobs.list", "jobs.pause", "jobs.result_read", "jobs.resume", "jobs.set_pinned",
      "links.backlinks", "links.create", "links.create_fragments", "links.create_many", "links.list", "links.remove",
      "links.remove_many", "list_selection.choices", "list_selection.get", "list_selection.scopes",
      "list_selection.update", "memo_options.get", "memo_options.update", "memos.cancel_shared_folder_move",
      "memos.categories.add", "memos.categories.remove", "memos.categories.replace", "memos.copy_to_shared_folder",
      "memos.count", "memos.create", "memos.delete", "memos.delete_many", "memos.delete_preview", "memos.duplicate",
      "memos.get", "memos.list", "memos.move", "memos.move_to_shared_folder", "memos.neighbors", "memos.search",
      "memos.search_semantic", "memos.set_pinned", "memos.tags.add", "memos.tags.remove", "memos.tags.replace",
      "memos.update", "navigation.open", "notifications.dismiss", "notifications.get", "notifications.list",
      "notifications.mark_read", "operations.find", "operations.get", "operations.result_read", "outputs.apply",
      "outputs.get", "outputs.list", "outputs.read_text", "plan_options.get", "plan_options.update", "plans.complete",
      "plans.create", "plans.delete", "plans.get", "plans.list", "plans.occurrences", "plans.uncomplete",
      "plans.update", "processing.cancel", "processing.list", "processing.read_text", "processing.start",
      "processing.status", "queue.cancel", "queue.get", "queue.list", "queue.pause", "queue.resume", "queue.run_now",
      "queue.set_pinned", "recovery.continue", "recovery.discard", "recovery.get", "recovery.list", "recovery.read",
      "references.list", "references.resolve", "reports.delete", "reports.get", "reports.list", "reports.mark_viewed",
      "reports.message_read", "reports.messages", "reports.read", "request_context.read", "resources.add_slots",
      "resources.list", "resources.operation", "resources.remove_slots", "schema.get", "screen.capture",
      "screen.read_document", "selections.create_action", "selections.get", "selections.list", "selections.remove",
      "selections.remove_many", "selections.update", "shared_folders.list", "tags.create", "tags.delete", "tags.get",
      "tags.list", "tags.update", "tools.domains", "tools.search", "uploads.begin", "uploads.cancel",
      "uploads.commit", "uploads.get", "uploads.write", "views.get", "views.list", "views.update",
  };
  const auto& catalogue = operation_catalogue();
  std::vector<std::string> ids;
  for (const OperationDescriptor& d : catalogue) ids.push_back(d.id);
  EXPECT_EQ(ids, expected);
  EXPECT_TRUE(unjoined_operations().empty());
  EXPECT_EQ(catalogue_defect(catalogue), std::nullopt);

  std::set<std::string> tool_names;
  std::set<std::string> command_lines;
  for (const OperationDescriptor& d : catalogue) {
    SCOPED_TRACE(d.id);
    EXPECT_TRUE(tool_names.insert(d.tool_name).second);
    EXPECT_TRUE(command_lines.insert(d.cli_command).second);
  }

  const std::vector<OperationDescriptor> first = build_app_capabilities();
  const std::vector<OperationDescriptor> second = build_app_capabilities();
  EXPECT_EQ(capabilities_answer(first, false, {}).catalogue_digest,
            capabilities_answer(second, false, {}).catalogue_digest);
  EXPECT_EQ(capabilities_answer(first, false, {}).catalogue_digest,
            capabilities_answer(catalogue, false, {}).catalogue_digest);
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
  ASSERT_EQ(own.size(), 35u);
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
      {"editor.apply", 307},
      {"editor.save", 428},
  };
  for (const auto& [id, length] : lengths) {
    SCOPED_TRACE(id);
    auto it = std::find_if(own.begin(), own.end(), [&](const OwnOperation& op) { return op.spec.id == id; });
    ASSERT_NE(it, own.end());
    EXPECT_EQ(it->spec.description.size(), length);
  }
  // The two editor reads come from the editor module's constructor with the catalogue's texts.
  EXPECT_EQ(catalogued("editor.get_draft").description.size(), 201u);
  EXPECT_EQ(catalogued("editor.get_selection").description.size(), 365u);
  EXPECT_EQ(catalogued("editor.get_selection").target, "editor_selection");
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
  const OperationDescriptor& first_read = *std::find_if(
      catalogue.begin(), catalogue.end(), [](const OperationDescriptor& d) { return d.effect == Effect::Read; });
  std::vector<OperationDescriptor> mixed = {first_read, bare_descriptor("memos.delete", Effect::Write)};
  const AppCapabilities reads = capabilities_answer(mixed, true, {});
  ASSERT_EQ(reads.operations.size(), 1u);
  EXPECT_EQ(reads.operations[0].id, first_read.id);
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
