// What one processing run works on: inline text, an exact live editor selection, a diagram to generate, one text
// layer of a saved memo, uploaded or captured audio, or the retained audio or text input of an earlier run.
// Tagged by `kind`, every alternative closed. Identifiers and revisions are opaque texts; comparing a revision
// with the current one is the starting operation's business.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application_api_types/selection_processing/editor_selection_target.h"
#include "application_api_types/shared/shared_records.h"
#include "application_api_types/text_layer.h"
#include "core/json/codec.h"

namespace quillet::application_api_types {

struct DiagramTurn {
  std::string role;  // free text
  std::string text;
  bool operator==(const DiagramTurn&) const = default;
};
const core::json::RecordSpec& describe(const DiagramTurn*);

// The running state of a diagram conversation. Its keys are camel case; every field is optional and written as
// null when absent. An empty history stays an empty list.
struct DiagramContext {
  std::optional<std::string> diagram_type;
  std::optional<std::string> current_diagram;
  std::optional<std::vector<DiagramTurn>> history;
  std::optional<std::string> invalid_source;
  std::optional<std::string> validation_error;
  bool operator==(const DiagramContext&) const = default;
};
const core::json::RecordSpec& describe(const DiagramContext*);

enum class DiagramOutputKind { Mermaid, Excalidraw };
const core::json::UnitEnumSpec& describe(const DiagramOutputKind*);

struct TextProcessingInput {
  std::string text;
  bool operator==(const TextProcessingInput&) const = default;
};
struct EditorSelectionProcessingInput {
  EditorSelectionTarget source;
  bool operator==(const EditorSelectionProcessingInput&) const = default;
};
// The text is the instruction; a missing context is the empty one.
struct DiagramProcessingInput {
  std::string text;
  DiagramOutputKind diagram_kind = DiagramOutputKind::Mermaid;
  DiagramContext context;
  bool operator==(const DiagramProcessingInput&) const = default;
};
struct MemoProcessingInput {
  MemoPrecondition owner;
  TextLayer text_layer = TextLayer::Source;
  bool operator==(const MemoProcessingInput&) const = default;
};
struct UploadedAudioProcessingInput {
  std::string upload_id;
  std::string expected_revision;
  bool operator==(const UploadedAudioProcessingInput&) const = default;
};
// The completed recording buffer of a capture, as capture.status reports it.
struct CapturedAudioProcessingInput {
  std::string capture_id;
  std::string expected_revision;
  bool operator==(const CapturedAudioProcessingInput&) const = default;
};
struct RetainedAudioProcessingInput {
  std::string processing_id;
  std::string expected_revision;
  bool operator==(const RetainedAudioProcessingInput&) const = default;
};
struct RetainedTextProcessingInput {
  std::string processing_id;
  std::string expected_revision;
  bool operator==(const RetainedTextProcessingInput&) const = default;
};
const core::json::RecordSpec& describe(const TextProcessingInput*);
const core::json::RecordSpec& describe(const EditorSelectionProcessingInput*);
const core::json::RecordSpec& describe(const DiagramProcessingInput*);
const core::json::RecordSpec& describe(const MemoProcessingInput*);
const core::json::RecordSpec& describe(const UploadedAudioProcessingInput*);
const core::json::RecordSpec& describe(const CapturedAudioProcessingInput*);
const core::json::RecordSpec& describe(const RetainedAudioProcessingInput*);
const core::json::RecordSpec& describe(const RetainedTextProcessingInput*);

using ProcessingInput =
    std::variant<TextProcessingInput, EditorSelectionProcessingInput, DiagramProcessingInput, MemoProcessingInput,
                 UploadedAudioProcessingInput, CapturedAudioProcessingInput, RetainedAudioProcessingInput,
                 RetainedTextProcessingInput>;
const core::json::TaggedSpec& describe(const ProcessingInput*);

}  // namespace quillet::application_api_types
