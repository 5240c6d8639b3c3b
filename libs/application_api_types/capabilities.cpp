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

std::string catalogue_digest(std::span<const OperationDescriptor> operations) {
  std::string text = "[";
  for (std::size_t k = 0; k < operations.size(); ++k) {
    if (k > 0) text.push_back(',');
    text += write_descriptor_json(operations[k]);
  }
  text.push_back(']');
  return core::sha256_hex(text);
}

AppCapabilities capabilities_answer(std::span<const OperationDescriptor> catalogue, bool read_only,
                                    RuntimeAvailability runtime) {
  AppCapabilities answer;
  answer.api_version = 2;
  answer.development = false;
  answer.full_parity = true;
  for (const OperationDescriptor& d : catalogue)
    if (!read_only || d.effect == Effect::Read) answer.operations.push_back(d);
  answer.catalogue_digest = catalogue_digest(answer.operations);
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

std::string write_capabilities_answer(std::span<const OperationDescriptor> catalogue, bool read_only,
                                      RuntimeAvailability runtime) {
  return json::to_text(capabilities_answer(catalogue, read_only, runtime));
}

}  // namespace quillet::application_api_types
