#include "application_api_types/labels/label_operations.h"

#include <string>

#include "application_api_types/contract.h"
#include "application_api_types/core_types/page_request.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/labels/label_types.h"
#include "core/text.h"

namespace quillet::application_api_types {

namespace {

struct LabelKind {
  std::string_view word;  // "tags" or "categories"
  ResourceKind resource;
};

OperationSpec label_spec(std::string_view id, std::string_view description, std::string_view target, Effect effect,
                         ResultKind result, std::optional<ResourceKind> resource, bool requires_revision,
                         bool requires_idempotency) {
  // A write's citation effect comes from the shared table.
  const std::optional<MemoCitationEffect> citation =
      effect == Effect::Read ? std::optional(MemoCitationEffect::None) : std::nullopt;
  return OperationSpec{
      id, description, target, effect, result, resource, citation, requires_revision, requires_idempotency};
}

}  // namespace

std::vector<OperationDescriptor> build_label_operations() {
  constexpr std::string_view kListDescription = "List live portable labels with cursor pagination.";
  constexpr std::string_view kGetDescription = "Read a portable label, revision and assignment precondition.";
  constexpr std::string_view kCreateDescription =
      "Create a portable label. Returns its actual normalized name, color, stable identity and revision.";
  constexpr std::string_view kUpdateDescription =
      "Rename or recolor a label with a revision check. Color clearing is explicit.";
  constexpr std::string_view kDeleteDescription =
      "Recoverably remove a label and live assignments. Requires current label and assignments revisions; returns "
      "every affected ID.";
  constexpr std::string_view kAssignDescription =
      "Change memo label assignments atomically. Review drafts are supported without promotion.";
  constexpr LabelKind kKinds[] = {{"tags", ResourceKind::Tag}, {"categories", ResourceKind::Category}};

  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(16);
  for (const LabelKind& kind : kKinds) {
    const auto id = [&kind](std::string_view verb) { return core::concat({kind.word, ".", verb}); };
    descriptors.push_back(describe_operation(label_spec(id("list"), kListDescription, "label", Effect::Read,
                                                        ResultKind::LabelPage, kind.resource, false, false),
                                             request_contract<PageRequest>(), result_contract<LabelPage>()));
    descriptors.push_back(describe_operation(
        label_spec(id("get"), kGetDescription, "label", Effect::Read, ResultKind::Label, kind.resource, false, false),
        request_contract<LabelRequest>(), result_contract<LabelSnapshot>()));
    descriptors.push_back(describe_operation(label_spec(id("create"), kCreateDescription, "label", Effect::Write,
                                                        ResultKind::Mutation, std::nullopt, false, true),
                                             request_contract<LabelCreateRequest>(),
                                             result_contract<LabelMutationResult>()));
    descriptors.push_back(describe_operation(label_spec(id("update"), kUpdateDescription, "label", Effect::Write,
                                                        ResultKind::Mutation, std::nullopt, true, true),
                                             request_contract<LabelUpdateRequest>(),
                                             result_contract<LabelMutationResult>()));
    descriptors.push_back(describe_operation(label_spec(id("delete"), kDeleteDescription, "label", Effect::Write,
                                                        ResultKind::Mutation, std::nullopt, true, true),
                                             request_contract<LabelDeleteRequest>(),
                                             result_contract<MutationResult>()));
    for (std::string_view action : {"add", "remove", "replace"}) {
      const std::string assign_id = core::concat({"memos.", kind.word, ".", action});
      descriptors.push_back(describe_operation(label_spec(assign_id, kAssignDescription, "live_memo", Effect::Write,
                                                          ResultKind::Mutation, std::nullopt, true, true),
                                               request_contract<AssignmentRequest>(),
                                               result_contract<MutationResult>()));
    }
  }
  return descriptors;
}

}  // namespace quillet::application_api_types
