#include "application_api_types/processing/processing_input.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const DiagramTurn*) {
  static const auto spec = json::record<DiagramTurn>("DiagramTurn", json::closed)
                               .api_module("processing")
                               .field<&DiagramTurn::role>("role")
                               .field<&DiagramTurn::text>("text")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const DiagramContext*) {
  static const auto spec = json::record<DiagramContext>("DiagramContext", json::closed)
                               .api_module("processing")
                               .field<&DiagramContext::diagram_type>("diagramType")
                               .field<&DiagramContext::current_diagram>("currentDiagram")
                               .field<&DiagramContext::history>("history")
                               .field<&DiagramContext::invalid_source>("invalidSource")
                               .field<&DiagramContext::validation_error>("validationError")
                               .build();
  return spec;
}

const json::UnitEnumSpec& describe(const DiagramOutputKind*) {
  static const auto spec =
      json::unit_enum<DiagramOutputKind>("DiagramOutputKind", {"mermaid", "excalidraw"}).api_module("processing");
  return spec;
}

namespace {

// The records that hold the fields of one alternative; they are never named in a schema of their own.
template <class A>
json::RecordBuilder<A> processing_input_fields(std::string_view name) {
  return std::move(json::record<A>(name, json::closed).api_module("processing"));
}

}  // namespace

const json::RecordSpec& describe(const TextProcessingInput*) {
  static const auto spec =
      processing_input_fields<TextProcessingInput>("TextProcessingInput").field<&TextProcessingInput::text>("text").build();
  return spec;
}

const json::RecordSpec& describe(const EditorSelectionProcessingInput*) {
  static const auto spec =
      processing_input_fields<EditorSelectionProcessingInput>("EditorSelectionProcessingInput")
          .describe_as("Exact observed live range, captured completely before queue admission.\nIts answer maps "
                       "into that editor; a lost/unsafe bookmark uses a review.")
          .field<&EditorSelectionProcessingInput::source>("source")
          .build();
  return spec;
}

const json::RecordSpec& describe(const DiagramProcessingInput*) {
  static const auto spec =
      processing_input_fields<DiagramProcessingInput>("DiagramProcessingInput")
          .describe_as("Requires a configured application LLM, processing.all_disabled=false and\n"
                       "use_style/use_translate/use_subtitles=false. text supplies the instruction;\n"
                       "omit destination and custom_action_text. Generates retained diagram source;\n"
                       "insertion/conversion remains a document operation.")
          .field<&DiagramProcessingInput::text>("text")
          .field<&DiagramProcessingInput::diagram_kind>("diagram_kind")
          .field<&DiagramProcessingInput::context>("context", json::defaulted)
          .build();
  return spec;
}

const json::RecordSpec& describe(const MemoProcessingInput*) {
  static const auto spec = processing_input_fields<MemoProcessingInput>("MemoProcessingInput")
                               .field<&MemoProcessingInput::owner>("owner")
                               .field<&MemoProcessingInput::text_layer>("text_layer", json::defaulted)
                               .build();
  return spec;
}

const json::RecordSpec& describe(const UploadedAudioProcessingInput*) {
  static const auto spec = processing_input_fields<UploadedAudioProcessingInput>("UploadedAudioProcessingInput")
                               .field<&UploadedAudioProcessingInput::upload_id>("upload_id")
                               .field<&UploadedAudioProcessingInput::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const CapturedAudioProcessingInput*) {
  static const auto spec = processing_input_fields<CapturedAudioProcessingInput>("CapturedAudioProcessingInput")
                               .field<&CapturedAudioProcessingInput::capture_id>("capture_id")
                               .field<&CapturedAudioProcessingInput::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RetainedAudioProcessingInput*) {
  static const auto spec = processing_input_fields<RetainedAudioProcessingInput>("RetainedAudioProcessingInput")
                               .field<&RetainedAudioProcessingInput::processing_id>("processing_id")
                               .field<&RetainedAudioProcessingInput::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RetainedTextProcessingInput*) {
  static const auto spec = processing_input_fields<RetainedTextProcessingInput>("RetainedTextProcessingInput")
                               .field<&RetainedTextProcessingInput::processing_id>("processing_id")
                               .field<&RetainedTextProcessingInput::expected_revision>("expected_revision")
                               .build();
  return spec;
}

const json::TaggedSpec& describe(const ProcessingInput*) {
  static const auto spec = json::tagged<ProcessingInput>(
                               "ProcessingInput", "kind", json::closed,
                               {json::alternative<TextProcessingInput>("text"),
                                json::alternative<EditorSelectionProcessingInput>("editor_selection"),
                                json::alternative<DiagramProcessingInput>("diagram"),
                                json::alternative<MemoProcessingInput>("memo"),
                                json::alternative<UploadedAudioProcessingInput>("uploaded_audio"),
                                json::alternative<CapturedAudioProcessingInput>("captured_audio"),
                                json::alternative<RetainedAudioProcessingInput>("retained_audio"),
                                json::alternative<RetainedTextProcessingInput>("retained_text")})
                               .api_module("processing");
  return spec;
}

}  // namespace quillet::application_api_types
