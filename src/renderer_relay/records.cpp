#include "renderer_relay/records.h"

namespace quillet::renderer_relay {

namespace json = core::json;

const json::RecordSpec& describe(const MarkdownParseRequest*) {
  using S = MarkdownParseRequest;
  static const auto spec = json::record<S>("MarkdownParseRequest", json::closed)
                               .field<&S::request_id>("requestId")
                               .field<&S::markdown>("markdown")
                               .field<&S::expires_at>("expiresAt")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const Parsed*) {
  using S = Parsed;
  static const auto spec = json::record<S>("Parsed", json::closed)
                               .field<&S::source_digest>("sourceDigest")
                               .field<&S::node_json>("nodeJson")
                               .build();
  return spec;
}

const json::SingleKeySpec& describe(const ParseOutcome*) {
  static const auto spec = json::single_key<ParseOutcome>(
      "ParseOutcome", {json::data_alternative<Parsed>("Ok"), json::data_alternative<FailureText>("Err")});
  return spec;
}

const json::UnitEnumSpec& describe(const DiagramKind*) {
  static const auto spec = json::unit_enum<DiagramKind>("DiagramKind", {"mermaid", "excalidraw"});
  return spec;
}

const json::RecordSpec& describe(const DiagramPreviewRequest*) {
  using S = DiagramPreviewRequest;
  static const auto spec = json::record<S>("DiagramPreviewRequest", json::closed)
                               .field<&S::request_id>("requestId")
                               .field<&S::kind>("kind")
                               .field<&S::source>("source")
                               .field<&S::dark>("dark")
                               .build();
  return spec;
}

const json::SingleKeySpec& describe(const TextOutcome*) {
  static const auto spec = json::single_key<TextOutcome>(
      "TextOutcome", {json::data_alternative<RenderedText>("Ok"), json::data_alternative<FailureText>("Err")});
  return spec;
}

const json::RecordSpec& describe(const ExportRenderResult*) {
  using S = ExportRenderResult;
  static const auto spec = json::record<S>("ExportRenderResult", json::closed)
                               .field<&S::source_digest>("sourceDigest")
                               .field<&S::markdown>("markdown")
                               .build();
  return spec;
}

const json::SingleKeySpec& describe(const ExportRenderOutcome*) {
  static const auto spec = application_api_types::bridge_outcome<ExportRenderResult>("ExportRenderOutcome");
  return spec;
}

const json::RecordSpec& describe(const DialectCheckRequest*) {
  using S = DialectCheckRequest;
  static const auto spec = json::record<S>("DialectCheckRequest", json::closed)
                               .field<&S::request_id>("requestId")
                               .field<&S::before>("before")
                               .field<&S::candidate>("candidate")
                               .field<&S::expires_at>("expiresAt")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const PlainTextRequest*) {
  using S = PlainTextRequest;
  static const auto spec = json::record<S>("PlainTextRequest", json::closed)
                               .field<&S::request_id>("requestId")
                               .field<&S::text>("text")
                               .field<&S::expires_at>("expiresAt")
                               .build();
  return spec;
}

const json::SingleKeySpec& describe(const PlainTextOutcome*) {
  static const auto spec = application_api_types::bridge_outcome<PlainText>("PlainTextOutcome");
  return spec;
}

}  // namespace quillet::renderer_relay

namespace quillet::application_api_types {

const core::json::SingleKeySpec& describe(const renderer_relay::DialectOutcome*) {
  static const auto spec = bridge_outcome<DialectReport>("DialectOutcome");
  return spec;
}

}  // namespace quillet::application_api_types
