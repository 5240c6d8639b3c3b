#include "application_api_types/list_selection/list_selection_operations.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "application_api_types/descriptor_cases.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {
namespace {

TEST(ListSelectionOperations, FourDescriptorsInBuildOrder) {
  const std::vector<OperationDescriptor> ops = build_list_selection_operations();
  const auto none = MemoCitationEffect::None;
  const auto scope = ResourceKind::ListScope;
  test_support::expect_descriptor_cases(
      ops, {
               {"list_selection.scopes", "list_scope", Effect::Read, ResultKind::ListScopes, scope, none, false, false,
                0, "ListSelectionScopesRequest", "ListSelectionScopesPage"},
               {"list_selection.get", "list_scope", Effect::Read, ResultKind::ListRows, scope, none, false, false, 0,
                "ListSelectionGetRequest", "ListSelectionPage"},
               {"list_selection.choices", "list_scope", Effect::Read, ResultKind::ListChoices, scope, none, false,
                false, 0, "ListSelectionChoicesRequest", "ListSelectionChoicesPage"},
               {"list_selection.update", "list_scope", Effect::Write, ResultKind::ListSelectionOperation, scope, none,
                true, true, 1, "ListSelectionUpdateRequest", "ListSelectionOperationResult"},
           });
  const std::size_t lengths[] = {197, 273, 289, 462};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(ops[i].id);
    EXPECT_EQ(ops[i].description.size(), lengths[i]);
    EXPECT_EQ(ops[i].guidance.domain, "context");
    EXPECT_EQ(ops[i].guidance.use_when, ops[i].description);
    EXPECT_TRUE(ops[i].guidance.examples.empty());
  }
  EXPECT_EQ(ops[2].cli_command, "qlt list-selection choices");
  EXPECT_EQ(ops[2].tool_name, "list_selection_choices");
  EXPECT_EQ(ops[3].guidance.related_operations,
            (std::vector<std::string>{"list_selection.get", "list_selection.choices"}));
  EXPECT_TRUE(ops[0].guidance.related_operations.empty());
  const ResourcePrecondition& p = ops[3].preconditions[0];
  EXPECT_EQ(p.kind, ResourceKind::ListScope);
  EXPECT_EQ(p.id_path, "/scope_id");
  EXPECT_EQ(p.revision_path, "/expected_revision");
  EXPECT_EQ(p.revision_role, RevisionRole::Current);
  EXPECT_EQ(p.owner_path, std::nullopt);
  // The verb's six words and the context domain's eighteen (their order is the discovery lexicon's).
  const std::vector<std::string>& terms = ops[1].guidance.search_terms;
  EXPECT_EQ(terms.size(), 24u);
  for (const char* word : {"получить", "inspect", "details", "текущий", "window"}) {
    EXPECT_NE(std::find(terms.begin(), terms.end(), word), terms.end()) << word;
  }
  // Root documents: written keys in byte order, "$defs" only where a definition was made.
  EXPECT_EQ(core::json::write_compact(ops[2].output_schema).substr(0, 8), R"({"$defs")");
  EXPECT_FALSE(ops[0].input_schema.contains("$defs"));
  EXPECT_FALSE(ops[0].input_schema.contains("required"));
  EXPECT_EQ(core::json::to_text(build_list_selection_operations()), core::json::to_text(ops));
}

}  // namespace
}  // namespace quillet::application_api_types
