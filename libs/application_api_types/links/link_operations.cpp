#include "application_api_types/links/link_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/core_types/write_results.h"
#include "application_api_types/links/fragment_links.h"
#include "application_api_types/links/link_records.h"
#include "application_api_types/links/link_requests.h"

namespace quillet::application_api_types {

namespace {

// A link write whose result is the plain receipt: revision and key required, the citation effect from the shared
// table.
OperationDescriptor link_write(std::string_view id, std::string_view description, std::string_view target,
                               const Contract& input) {
  return describe_operation(OperationSpec{id, description, target, Effect::Write, ResultKind::Mutation,
                                          std::nullopt, std::nullopt, true, true},
                            input, result_contract<MutationResult>());
}

}  // namespace

OperationDescriptor build_link_page_operation(std::string_view id, std::string_view description) {
  return describe_operation(OperationSpec{id, description, "live_memo", Effect::Read, ResultKind::Links,
                                          ResourceKind::Link, MemoCitationEffect::None, false, false},
                            request_contract<LinkPageRequest>(), result_contract<LinkPage>());
}

std::vector<OperationDescriptor> build_link_operations() {
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(7);
  descriptors.push_back(build_link_page_operation(
      "links.list",
      "List undirected saved-memo or selection links with both live owners and revisions. Optional anchor filter. "
      "Cursor is bound to the graph snapshot."));
  descriptors.push_back(build_link_page_operation(
      "links.backlinks",
      "Read the reverse side of the same undirected relationships. Includes both directions; does not infer "
      "Markdown hyperlinks."));
  descriptors.push_back(link_write(
      "links.create",
      "Connect two saved memos or two existing selections. Both owner revisions are mandatory; mixed endpoints and "
      "self-links are rejected. Selection links do not promote drafts.",
      "live_memos", request_contract<LinkCreateRequest>()));
  descriptors.push_back(link_write(
      "links.create_many",
      "Atomically connect the exact saved-memo source set to one saved target using all observed owner revisions. "
      "Rejects duplicates, self-links, drafts and stale/dirty owners before changes. Preserves folders, text, "
      "existing links and fragment relationships; retries recover the original receipt.",
      "saved_memos", request_contract<LinkCreateManyRequest>()));
  descriptors.push_back(describe_operation(
      OperationSpec{"links.create_fragments",
                    "Atomically connect two new or existing fragment endpoints and optional complete working "
                    "candidates. New endpoints use a unique exact quote or UTF-8 byte range in the candidate, or "
                    "persisted layer when omitted; existing endpoints retain their owned selection identity, plans "
                    "and links. Both owner revisions are required, same-layer candidates must agree and new ranges "
                    "cannot overlap. Explicit candidate comment changes use the common Save validation. Saved owners "
                    "use only the source layer; drafts remain drafts. Returns both final endpoints and the link.",
                    "live_memos", Effect::Write, ResultKind::FragmentLink, ResourceKind::Link,
                    MemoCitationEffect::Edited, true, true},
      request_contract<FragmentLinkCreateRequest>(), result_contract<FragmentLinkResult>()));
  descriptors.push_back(link_write(
      "links.remove",
      "Remove one relationship using its revision and both owner revisions. Retains text, comments, plans and "
      "still-linked anchors; unwraps anchors left without any association. Cleanup requires clean editors.",
      "live_memos", request_contract<LinkRemoveRequest>()));
  descriptors.push_back(link_write(
      "links.remove_many",
      "Atomically remove the explicit nonempty observed set of distinct whole-memo or fragment relationships. Every "
      "opaque link identity, relationship revision and both owner revisions must match before any change. Retains "
      "text, comments, plans and still-linked anchors. Unwraps anchors with no remaining association; only those "
      "owners require clean editors. Whole-memo links and associated anchors retain dirty working text. One key "
      "recovers the original complete receipt; later connections are not removed on replay.",
      "live_memos", request_contract<LinkRemoveManyRequest>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
