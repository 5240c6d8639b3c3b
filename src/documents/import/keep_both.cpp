#include "documents/import/keep_both.h"

#include <filesystem>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/text.h"
#include "core/uuid.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/codec/verified_loading.h"
#include "documents/import/import.h"
#include "documents/store/file_io.h"
#include "documents/store/files.h"
#include "documents/store/paths.h"

namespace quillet::documents {

namespace {

core::Result<std::string> new_uuid_text() { return QUILLET_TRY(core::Uuid::new_v4()).to_string(); }

void replace_all_in_order(std::string& text, const std::map<std::string, std::string>& renames) {
  for (const auto& [old_text, new_text] : renames) {
    if (!old_text.empty()) core::replace_all(text, old_text, new_text);
  }
}

}  // namespace

void rewrite_json_strings(nlohmann::json& value, const std::map<std::string, std::string>& renames) {
  if (value.is_string()) {
    replace_all_in_order(value.get_ref<std::string&>(), renames);
  } else if (value.is_array() || value.is_object()) {
    for (nlohmann::json& member : value) rewrite_json_strings(member, renames);
  }
}

core::Result<Document> keep_both_copy(const Document& remote, std::string_view local_checksum) {
  if (remote.kind != "note") return core::fail("Keep both applies to notes");
  const std::string name = core::concat(
      {"exchange/copies/copy-", core::sha256_hex(core::concat({remote.checksum, ":", local_checksum})), ".md"});
  const std::filesystem::path file = document_store_dir() / name;
  if (QUILLET_TRY(store_entry_exists(file))) return load_document_file(file);

  if (!remote.metadata.is_object() && !remote.metadata.is_null()) return core::fail("Invalid note metadata");
  nlohmann::json metadata = remote.metadata.is_null() ? nlohmann::json::object() : remote.metadata;
  metadata["notifications"] = nlohmann::json::array();
  std::string body = remote.body;
  const std::string copy_id = QUILLET_TRY(new_uuid_text());

  std::map<std::string, std::string> renames;
  for (const char* list : {"plans", "selections", "files"}) {
    const auto found = metadata.find(list);
    if (found == metadata.end() || !found->is_array()) continue;
    for (const nlohmann::json& element : *found) {
      if (!element.is_object()) continue;
      const auto id = element.find("id");
      if (id != element.end() && id->is_string()) renames[id->get<std::string>()] = QUILLET_TRY(new_uuid_text());
    }
  }
  // A note without "files" keeps none: no member is added for it.
  if (const auto files = metadata.find("files"); files != metadata.end() && files->is_array()) {
    for (const nlohmann::json& element : *files) {
      const auto filename = element.is_object() ? element.find("filename") : element.end();
      if (!element.is_object() || filename == element.end() || !filename->is_string()) {
        return core::fail("Invalid attachment filename");
      }
      const std::string old_name = filename->get<std::string>();
      renames[old_name] = imported_file_name(core::concat({QUILLET_TRY(new_uuid_text()), "-", old_name}));
    }
  }
  rewrite_json_strings(metadata, renames);
  replace_all_in_order(body, renames);
  if (const auto memo = metadata.find("memo"); memo != metadata.end() && memo->is_object()) {
    if (const auto title = memo->find("title"); title != memo->end() && title->is_string()) {
      *title = core::concat({title->get<std::string>(), " (conflict copy)"});
    }
  }

  Document copy = QUILLET_TRY(make_checksummed_document("note", copy_id, std::move(metadata), std::move(body)));
  QUILLET_TRY(verify_document_checksum(copy));
  std::vector<DocumentFileChange> writes{{name, QUILLET_TRY(encode_document(copy, true))}};
  QUILLET_TRY(commit_document_file_changes(document_store_dir(), writes));
  return copy;
}

}  // namespace quillet::documents
