#include "documents/archive/trash.h"

#include <algorithm>

#include "core/files.h"
#include "core/text.h"
#include "documents/codec/verified_loading.h"
#include "documents/conflicts/loaded_conflict.h"
#include "documents/store/listing.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace fs = std::filesystem;

std::vector<std::string> document_types(const Document& document) {
  std::vector<std::string> types{document.kind};
  if (document.kind != "note" || !document.metadata.is_object()) return types;
  const nlohmann::json& metadata = document.metadata;
  if (marks_fast_record(document)) {
    const auto memo = metadata.find("memo");
    bool completed = false;
    if (memo != metadata.end() && memo->is_object()) {
      const auto at = memo->find("memo_completed_at");
      completed = at != memo->end() && at->is_string() && !core::is_blank(at->get_ref<const std::string&>());
    }
    if (!completed) types.emplace_back("draft");
  }
  const auto plans = metadata.find("plans");
  if (plans != metadata.end() && plans->is_array()) {
    auto has_kind = [&](std::string_view kind) {
      return std::ranges::any_of(*plans, [&](const nlohmann::json& plan) {
        if (!plan.is_object()) return false;
        const auto found = plan.find("kind");
        return found != plan.end() && found->is_string() && found->get_ref<const std::string&>() == kind;
      });
    };
    if (has_kind("reminder")) types.emplace_back("reminder");
    if (has_kind("agent")) types.emplace_back("agent");
  }
  return types;
}

const core::json::RecordSpec& describe(const TrashItem*) {
  static const auto spec = core::json::record<TrashItem>("TrashItem", core::json::closed)
                               .field<&TrashItem::path>("path")
                               .field<&TrashItem::title>("title")
                               .field<&TrashItem::kind>("kind")
                               .field<&TrashItem::types>("types")
                               .field<&TrashItem::checksum>("checksum")
                               .build();
  return spec;
}

core::Result<std::vector<TrashItem>> list_trash_documents(const fs::path& store_dir) {
  std::vector<TrashItem> items;
  for (const char* kind_dir : {"notes", "folders", "runs", "labels"}) {
    const fs::path dir = store_dir / "trash" / kind_dir;
    if (!core::file_type_at(dir, true).value_or(std::nullopt)) continue;
    for (const StoreEntry& entry : QUILLET_TRY(list_store_entries(dir))) {
      if (entry.type != StoreEntryType::regular || is_store_temporary_name(entry.name)) continue;
      Document document = QUILLET_TRY(load_document_file(dir / entry.name));
      std::string path = document_relative_path(document.kind, document.id);
      if (QUILLET_TRY(core::is_regular_file_at(store_dir / "library" / path, true))) continue;
      TrashItem item;
      item.path = std::move(path);
      item.title = conflict_title(document);
      item.kind = document.kind;
      item.types = document_types(document);
      item.checksum = std::move(document.checksum);
      items.push_back(std::move(item));
    }
  }
  std::ranges::stable_sort(items, {}, &TrashItem::title);
  return items;
}

}  // namespace quillet::documents
