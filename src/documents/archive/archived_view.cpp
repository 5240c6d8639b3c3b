#include "documents/archive/archived_view.h"

#include <algorithm>
#include <array>

#include "core/files.h"
#include "core/text.h"
#include "documents/assets/assets.h"
#include "documents/assets/asset_files.h"
#include "documents/codec/verified_loading.h"
#include "documents/conflicts/loaded_conflict.h"
#include "documents/store/files.h"
#include "documents/store/pending.h"
#include "markdown/drawing_blocks.h"

namespace quillet::documents {

namespace fs = std::filesystem;

const core::json::RecordSpec& describe(const ArchivedDocument*) {
  using A = ArchivedDocument;
  static const auto spec = core::json::record<A>("ArchivedDocument", core::json::closed)
                               .field<&A::title>("title")
                               .field<&A::body>("body")
                               .field<&A::kind>("kind")
                               .field<&A::checksum>("checksum")
                               .field<&A::metadata>("metadata")
                               .build();
  return spec;
}

namespace {

constexpr std::string_view kReferencePrefix = "qlt-asset-";
constexpr std::string_view kAssetArea = "library/assets/";

bool is_admitted_path(std::string_view path) {
  if (!is_safe_document_path(path) || path.size() < 6) return false;
  constexpr std::array<std::string_view, 4> kAreas = {"trash/", "recovery/", "conflicts/", "library/"};
  return std::ranges::any_of(kAreas, [&](std::string_view area) { return path.starts_with(area); });
}

core::Result<ArchivedDocument> asset_preview(std::string_view name) {
  QUILLET_TRY(resolve_asset_path(core::concat({"assets/", name})));
  ArchivedDocument view;
  const std::string reference = core::concat({kReferencePrefix, name});
  constexpr std::array<std::string_view, 6> kImageExtensions = {".png", ".jpg", ".jpeg", ".gif", ".webp", ".svg"};
  if (name.ends_with(".excalidraw")) {
    view.body = core::concat({"```excalidraw\n", reference, "\n```"});
  } else if (std::ranges::any_of(kImageExtensions, [&](std::string_view ext) { return name.ends_with(ext); })) {
    view.body = core::concat({"![Attachment](", reference, ")"});
  } else {
    return core::fail("Use Export Backup to open this file in another application");
  }
  view.title = name;
  view.kind = "attachment";
  view.checksum = name;
  view.metadata = nullptr;
  return view;
}

// The body with each "files" entry's references rewritten to the asset's preview name.
core::Result<std::string> rewrite_attachment_references(std::string body, const nlohmann::json& metadata) {
  if (!metadata.is_object()) return body;
  const auto files = metadata.find("files");
  if (files == metadata.end() || !files->is_array()) return body;
  for (const nlohmann::json& entry : *files) {
    if (!entry.is_object()) continue;
    const auto filename = entry.find("filename");
    const auto asset = entry.find("asset");
    if (filename == entry.end() || !filename->is_string() || asset == entry.end() || !asset->is_string()) continue;
    const std::string& name = filename->get_ref<const std::string&>();
    std::string_view stem = asset->get_ref<const std::string&>();
    QUILLET_TRY(resolve_asset_path(stem));
    while (stem.starts_with("assets/")) stem.remove_prefix(7);
    const std::string reference = core::concat({kReferencePrefix, stem});
    std::vector<markdown::DrawingBlockReference> lines = markdown::drawing_block_references(body);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      if (line->text == name) body.replace(line->range.start, line->range.end - line->range.start, reference);
    }
    body = replace_file_reference(body, name, reference);
  }
  return body;
}

}  // namespace

core::Result<ArchivedDocument> read_archived_document(const fs::path& store_dir, std::string_view path) {
  if (!is_admitted_path(path)) return core::fail("Invalid document path");
  const StoreFileRead file = QUILLET_TRY(read_store_file_once(store_dir, fs::path(std::string(path)),
                                                             !path.starts_with(kAssetArea), kMaxDocumentFileBytes));
  if (path.starts_with(kAssetArea)) return asset_preview(path.substr(kAssetArea.size()));

  Document document = QUILLET_TRY(decode_verified_document(file.bytes));
  ArchivedDocument view;
  view.title = conflict_title(document);
  view.body = document.kind == "note" || document.kind == "run" ? document.body
                                                                 : core::concat({"# ", view.title, "\n"});
  view.body = QUILLET_TRY(rewrite_attachment_references(std::move(view.body), document.metadata));
  view.kind = std::move(document.kind);
  view.checksum = std::move(document.checksum);
  view.metadata = std::move(document.metadata);
  return view;
}

}  // namespace quillet::documents
