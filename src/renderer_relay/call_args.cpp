#include "renderer_relay/call_args.h"

#include "core/command_args.h"
#include "core/text.h"

namespace quillet::renderer_relay {

namespace json = core::json;

namespace {

template <class Outcome>
json::RecordSpec answer_args_spec(std::string_view name) {
  using S = AnswerArgs<Outcome>;
  return json::record<S>(name, json::open)
      .template field<&S::request_id>("requestId")
      .template field<&S::outcome>("outcome")
      .build();
}

}  // namespace

const json::RecordSpec& describe(const RequestIdArgs*) {
  using S = RequestIdArgs;
  static const auto spec = json::record<S>("RequestIdArgs", json::open).field<&S::request_id>("requestId").build();
  return spec;
}

const json::RecordSpec& describe(const StartMarkdownParseArgs*) {
  using S = StartMarkdownParseArgs;
  static const auto spec = json::record<S>("StartMarkdownParseArgs", json::open)
                               .field<&S::request_id>("requestId")
                               .field<&S::markdown>("markdown")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const RenderDiagramPreviewArgs*) {
  using S = RenderDiagramPreviewArgs;
  static const auto spec = json::record<S>("RenderDiagramPreviewArgs", json::open)
                               .field<&S::request_id>("requestId")
                               .field<&S::kind>("kind")
                               .field<&S::source>("source")
                               .field<&S::dark>("dark")
                               .build();
  return spec;
}

const json::RecordSpec& describe(const ParseAnswerArgs*) {
  static const auto spec = answer_args_spec<ParseOutcome>("ParseAnswerArgs");
  return spec;
}
const json::RecordSpec& describe(const PreviewAnswerArgs*) {
  static const auto spec = answer_args_spec<TextOutcome>("PreviewAnswerArgs");
  return spec;
}
const json::RecordSpec& describe(const ExportAnswerArgs*) {
  static const auto spec = answer_args_spec<ExportRenderOutcome>("ExportAnswerArgs");
  return spec;
}
const json::RecordSpec& describe(const DialectAnswerArgs*) {
  static const auto spec = answer_args_spec<DialectOutcome>("DialectAnswerArgs");
  return spec;
}
const json::RecordSpec& describe(const PlainTextAnswerArgs*) {
  static const auto spec = answer_args_spec<PlainTextOutcome>("PlainTextAnswerArgs");
  return spec;
}

std::string argument_refusal(std::string_view command, const json::DecodeError& error) {
  constexpr std::string_view kMissing = "missing field `";
  const std::string_view path = error.path;
  if (path == "." && error.message.starts_with(kMissing)) {
    std::string_view rest = std::string_view(error.message).substr(kMissing.size());
    const std::string_view key = rest.substr(0, rest.find('`'));
    return core::missing_command_arg(key, command);
  }
  std::string_view key = path;
  if (path != ".") key = path.substr(0, path.find_first_of(".["));
  return core::invalid_command_args(key, command, error.message);
}

}  // namespace quillet::renderer_relay
