#include "application_api_types/selections/selection_anchors.h"

namespace quillet::application_api_types {

namespace json = core::json;

namespace {
constexpr std::string_view kSelectionAnchorsModule = "selections";
}

const json::RecordSpec& describe(const ExactSelectionTarget*) {
  static const auto spec = json::record<ExactSelectionTarget>("ExactSelectionTarget", json::closed)
                               .field<&ExactSelectionTarget::quote>("quote")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RangeSelectionTarget*) {
  static const auto spec = json::record<RangeSelectionTarget>("RangeSelectionTarget", json::closed)
                               .field<&RangeSelectionTarget::start>("start")
                               .field<&RangeSelectionTarget::end>("end")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const SelectionTarget*) {
  static const auto spec = json::tagged<SelectionTarget>("SelectionTarget", "kind", json::closed,
                                                         {json::alternative<ExactSelectionTarget>("exact", "Exact"),
                                                          json::alternative<RangeSelectionTarget>("range", "Range")})
                               .api_module(kSelectionAnchorsModule);
  return spec;
}

const json::RecordSpec& describe(const SourceSpan*) {
  static const auto spec = json::record<SourceSpan>("SourceSpan", json::open)
                               .api_module(kSelectionAnchorsModule)
                               .field<&SourceSpan::start>("start")
                               .field<&SourceSpan::end>("end")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SelectionLinkTarget*) {
  static const auto spec = json::record<SelectionLinkTarget>("SelectionLinkTarget", json::open)
                               .api_module(kSelectionAnchorsModule)
                               .field<&SelectionLinkTarget::memo_id>("memo_id")
                               .field<&SelectionLinkTarget::selection_id>("selection_id")
                               .field<&SelectionLinkTarget::revision>("revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const SelectionLinkPrecondition*) {
  static const auto spec = json::record<SelectionLinkPrecondition>("SelectionLinkPrecondition", json::closed)
                               .api_module(kSelectionAnchorsModule)
                               .field<&SelectionLinkPrecondition::memo_id>("memo_id")
                               .field<&SelectionLinkPrecondition::selection_id>("selection_id")
                               .field<&SelectionLinkPrecondition::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const CommentAuthor*) {
  static const auto spec =
      json::unit_enum<CommentAuthor>("CommentAuthor", {"me", "ai"}).api_module(kSelectionAnchorsModule);
  return spec;
}

const json::RecordSpec& describe(const CommentMessage*) {
  static const auto spec =
      json::record<CommentMessage>("CommentMessage", json::closed)
          .api_module(kSelectionAnchorsModule)
          .describe_as("A message belongs to its memo, selection and text layer. Authors are assigned\nby the native "
                       "caller context, never accepted as mutation arguments.")
          .field<&CommentMessage::id>("id")
          .field<&CommentMessage::text>("text")
          .field<&CommentMessage::author>(
              "author", json::defaulted, json::omit_none,
              json::doc("Historical comments have no known author; do not invent AI attribution."))
          .build();
  return spec;
}

}  // namespace quillet::application_api_types
