#include "application_api_types/capabilities.h"

#include "core/crypto.h"
#include "core/json/codec_io.h"

namespace quillet::application_api_types {

namespace json = core::json;

const json::RecordSpec& describe(const AppCapabilities*) {
  static const auto spec = json::record<AppCapabilities>("AppCapabilities", json::open)
                               .api_module("")
                               .field<&AppCapabilities::api_version>("api_version")
                               .field<&AppCapabilities::development>("development")
                               .field<&AppCapabilities::full_parity>("full_parity")
                               .field<&AppCapabilities::catalogue_digest>("catalogue_digest")
                               .field<&AppCapabilities::operations>("operations")
                               .field<&AppCapabilities::limits>("limits")
                               .field<&AppCapabilities::editor_connected>("editor_connected")
                               .field<&AppCapabilities::document_renderer_ready>("document_renderer_ready")
                               .field<&AppCapabilities::excluded>("excluded")
                               .field<&AppCapabilities::limitations>("limitations")
                               .build();
  return spec;
}

namespace {

// The descriptors a caller may use, written as one compact JSON array.
std::string visible_operations_text(std::span<const OperationDescriptor> catalogue, bool read_only) {
  std::string text = "[";
  for (const OperationDescriptor& d : catalogue) {
    if (read_only && d.effect != Effect::Read) continue;
    if (text.size() > 1) text.push_back(',');
    text += write_descriptor_json(d);
  }
  text.push_back(']');
  return text;
}

// Every member of the answer but the operations.
AppCapabilities answer_without_operations(std::string digest, RuntimeAvailability runtime) {
  AppCapabilities answer;
  answer.api_version = 2;
  answer.development = false;
  answer.full_parity = true;
  answer.catalogue_digest = std::move(digest);
  answer.limits = published_limits();
  answer.editor_connected = runtime.editor_connected;
  answer.document_renderer_ready = runtime.document_renderer_ready;
  answer.excluded = {"settings", "trash"};
  answer.limitations = {
      "Local desktop access requires a running, enabled and paired application; remote access is outside this "
      "catalogue",
      "Editor and screen operations require a live eligible application view; model jobs require available "
      "configured models",
      "Native qualification is performed on macOS; Windows/Linux installed execution and signed release "
      "qualification are separate acceptance steps",
  };
  return answer;
}

}  // namespace

std::string catalogue_digest(std::span<const OperationDescriptor> operations) {
  return core::sha256_hex(visible_operations_text(operations, false));
}

AppCapabilities capabilities_answer(std::span<const OperationDescriptor> catalogue, bool read_only,
                                    RuntimeAvailability runtime) {
  AppCapabilities answer =
      answer_without_operations(core::sha256_hex(visible_operations_text(catalogue, read_only)), runtime);
  for (const OperationDescriptor& d : catalogue)
    if (!read_only || d.effect == Effect::Read) answer.operations.push_back(d);
  return answer;
}

std::string write_capabilities_answer(std::span<const OperationDescriptor> catalogue, bool read_only,
                                      RuntimeAvailability runtime) {
  // Each descriptor is written once: the same text is digested and published, without copying descriptors.
  const std::string operations = visible_operations_text(catalogue, read_only);
  std::string text = json::to_text(answer_without_operations(core::sha256_hex(operations), runtime));
  constexpr std::string_view kEmptyOperations = R"("operations":[])";
  const std::size_t at = text.find(kEmptyOperations);
  text.replace(at + kEmptyOperations.size() - 2, 2, operations);
  return text;
}

}  // namespace quillet::application_api_types
