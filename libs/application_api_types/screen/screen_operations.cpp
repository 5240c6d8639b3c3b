#include "application_api_types/screen/screen_operations.h"

#include "application_api_types/contract.h"
#include "application_api_types/screen/screen_contracts.h"

namespace quillet::application_api_types {

std::vector<OperationDescriptor> build_screen_operations() {
  constexpr std::string_view kContext =
      "Observe compact live application/document identity, title, layer, dirty/read-only state and selection "
      "availability without reading Markdown or pixels. Uses the same eligible window/document selection as "
      "screen.read_document; composer focus retains the last actually focused visible document. Settings/Trash are "
      "excluded. Missing/ambiguous context is explicit. Optional labels/folder groups read saved metadata separately "
      "from working presentation. For plans/links use the related canonical reads. metadata_revision is not a write "
      "revision. This is current context, never a retargeting of a task's bound request context.";
  constexpr std::string_view kReadDocument =
      "Read Markdown actually visible in an application window, including unsaved working text and read-only "
      "previews, without saving. Uses the focused eligible window unless view_id is supplied. Discover view IDs with "
      "views.list. If multiple documents are visible, choose the observed document_scope_id. Complete UTF-8 pages "
      "require that scope and the returned revision; Settings and Trash are excluded. Working text is distinct from "
      "persisted document content.";
  constexpr std::string_view kCapture =
      "Capture the chosen application window's visible webview as a PNG image. Uses the focused eligible application "
      "window unless view_id is supplied. Settings, Trash, hidden windows and other applications are excluded. MCP "
      "returns image content plus metadata; CLI can save the complete PNG. The private image artifact expires with "
      "the eligible view, grant or application session and can be read with exports.get.";

  // The screen operations only observe a mounted view.
  const auto screen_read_spec = [](std::string_view id, std::string_view description, ResultKind result) {
    return uncited_operation(id, description, "view_scope", Effect::Read, result, ResourceKind::ViewScope);
  };
  std::vector<OperationDescriptor> descriptors;
  descriptors.reserve(3);
  descriptors.push_back(describe_operation(screen_read_spec("app.context", kContext, ResultKind::AppContext),
                                           request_contract<AppContextRequest>(),
                                           result_contract<AppContextSnapshot>()));
  descriptors.push_back(
      describe_operation(screen_read_spec("screen.read_document", kReadDocument, ResultKind::VisibleDocument),
                         request_contract<ScreenDocumentRequest>(), result_contract<VisibleMarkdownPage>()));
  descriptors.push_back(describe_operation(screen_read_spec("screen.capture", kCapture, ResultKind::ScreenCapture),
                                           request_contract<ScreenCaptureRequest>(),
                                           result_contract<ScreenCaptureResult>()));
  return descriptors;
}

}  // namespace quillet::application_api_types
