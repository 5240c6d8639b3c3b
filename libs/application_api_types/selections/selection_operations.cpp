#include "application_api_types/selections/selection_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/selections/comment_requests.h"
#include "application_api_types/selections/selection_actions.h"
#include "application_api_types/selections/selection_records.h"
#include "application_api_types/selections/selection_removal.h"

namespace quillet::application_api_types {

namespace {

// A read of this domain: a live memo's selections, cited by no memo.
OperationSpec selection_read_spec(std::string_view id, std::string_view description, ResultKind result) {
  return OperationSpec{id,    description, "live_memo", Effect::Read, result, ResourceKind::Selection,
                       MemoCitationEffect::None, false, false};
}

// A write of this domain: revision and key required, the citation effect from the shared table.
OperationDescriptor selection_write(std::string_view id, std::string_view description, const Contract& input,
                                    const Contract& output) {
  return describe_operation(OperationSpec{id, description, "live_memo", Effect::Write, ResultKind::Mutation,
                                          std::nullopt, std::nullopt, true, true},
                            input, output);
}

}  // namespace

OperationDescriptor build_selection_page_operation(std::string_view id, std::string_view description) {
  return describe_operation(selection_read_spec(id, description, ResultKind::SelectionPage),
                            request_contract<SelectionPageRequest>(), result_contract<SelectionPage>());
}

OperationDescriptor build_selection_lookup_operation(std::string_view id, std::string_view description) {
  return describe_operation(selection_read_spec(id, description, ResultKind::Selection),
                            request_contract<SelectionRequest>(), result_contract<SelectionSnapshot>());
}

std::vector<OperationDescriptor> build_selection_operations() {
  const Contract selection_result = result_contract<SelectionMutationResult>();
  const Contract mutation_result = result_contract<MutationResult>();
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(11);
  descriptors.push_back(build_selection_page_operation(
      "selections.list",
      "List selection identities, visible text, UTF-8 source spans, comments and relation removal impact for one "
      "live memo layer."));
  descriptors.push_back(build_selection_lookup_operation(
      "selections.get", "Read one selection and the revisions of related live owners."));
  descriptors.push_back(selection_write(
      "selections.create_action",
      "Create a concrete action on a unique quote or UTF-8 range in one atomic commit: create_plan requires plan "
      "(kind=reminder or agent, common time/alerts/recurrence); create_comment requires nonempty comment; "
      "create_link requires link_to. Optional working document addresses its candidate. Preserve existing anchors "
      "and unrelated text. New agents remain inactive; plan_custom_action_text sets their explicit instruction. "
      "Returns selection and created plan at the final owner version. Plans require a saved memo. A plain "
      "unattached selection cannot be created.",
      request_contract<SelectionActionRequest>(), selection_result));
  descriptors.push_back(selection_write(
      "selections.update",
      "Move an existing selection anchor while retaining its identity, comment, plans and links.",
      request_contract<SelectionUpdateRequest>(), selection_result));
  descriptors.push_back(selection_write(
      "selections.remove",
      "Remove a selection from all text layers in one atomic commit. Explicitly reject or remove its related "
      "plans/links; linked owners require revisions. Unused remote anchors are unwrapped too. Selected text and "
      "remaining associations are preserved.",
      request_contract<SelectionRemoveRequest>(), mutation_result));
  descriptors.push_back(selection_write(
      "selections.remove_many",
      "Remove an exact set of selections from every layer, optionally composing a working document. Without a "
      "candidate, selected text remains. Related plans/links require explicit permission and every linked owner "
      "revision. Unused remote anchors are unwrapped in the same commit; unrelated associations remain protected.",
      request_contract<SelectionRemoveManyRequest>(), mutation_result));
  descriptors.push_back(build_selection_page_operation(
      "comments.list", "List selection discussions and their ordered messages for one live memo layer."));
  descriptors.push_back(build_selection_lookup_operation(
      "comments.get",
      "Read a selection's ordered discussion messages (id, text, author), selected text, current owner revision and "
      "relations. Historical messages may have no known author."));
  descriptors.push_back(selection_write(
      "comments.add",
      "Append one nonempty message to an existing selection discussion without replacing earlier messages. The "
      "native runtime assigns AI authorship for agents. Returns the committed message and current selection. For "
      "unannotated text use selections.create_action with action=create_comment. Reuse the original key and "
      "arguments after an unknown outcome; do not append again merely to verify success.",
      request_contract<CommentAddRequest>(), selection_result));
  descriptors.push_back(selection_write(
      "comments.set",
      "Edit one observed discussion message using message_id, preserving its identity/author and every other "
      "message, selected formatting, plans and links. Omit message_id only for a sole existing message, or to "
      "create the first message on an empty selection. To reply use comments.add; this operation never replaces a "
      "discussion.",
      request_contract<CommentSetRequest>(), selection_result));
  descriptors.push_back(selection_write(
      "comments.remove",
      "Remove one observed discussion message using message_id, preserving other messages, text, plans and links. "
      "Omit message_id only for a sole message. If no association in any stored layer remains, unwrap the "
      "selection atomically; selection is then null.",
      request_contract<CommentRemoveRequest>(), selection_result));
  return descriptors;
}

}  // namespace quillet::application_api_types
