// Preparing a copy of a memo: from the document of an existing memo, a complete, self-contained document for a
// new memo, nothing of it stored yet.
//
// The copy gets new identities for the memo, its selections, its plans and its attachments; its text layers carry
// the new selection and plan ids in their annotations and the new stored names in their attachment references;
// its title gets " (copy)"; it has no links to other memos, no notifications and no plan completions. Selections
// that hold neither a comment nor a copied plan are unwrapped and not copied. Attachments that the texts reference
// but that belong to another memo are brought into the copy's attachment list first.
//
// Identities are derived, not drawn: the same seed, kind and old id always give the same new id, so an operation
// repeated with the same seed prepares the same copy (and its commit finds the first one already stored).
//
// A draft copy (the copies made from processing and selection outputs) is an unsaved fast record without plans,
// labels, folder placement or audio.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "documents/codec/document.h"

namespace quillet::core {
class Connection;
}

namespace quillet::documents {

// "copy-" followed by sha256_hex of the compact JSON array [seed, kind, old id] (strings escaped as JSON writes
// them: \" \\ \b \t \n \f \r, \u00xx for other controls, everything else raw). Always 69 characters. Kinds:
// "memo", "selection", "plan", "attachment".
std::string copy_identity(std::string_view seed, std::string_view kind, std::string_view old_id);

// The source metadata's memo.title when it is a string (else the empty text), followed by " (copy)".
std::string copy_title(const nlohmann::json& source_metadata);

struct MemoCopyOptions {
  std::string_view copied_at;  // written into every timestamp that the copy resets
  std::optional<std::string_view> title = std::nullopt;        // copy_title of the source when absent
  std::optional<std::string_view> source_type = std::nullopt;  // the copy's memo.source_type; null when absent
  bool as_draft = false;                                       // the copy becomes an unsaved fast-record draft
};

// One text layer of the copy: its text in the source and as rewritten for the copy.
struct TextRewrite {
  std::string old_text;
  std::string new_text;
  friend bool operator==(const TextRewrite&, const TextRewrite&) = default;
};

// A complete copy of a memo that is not stored yet; the memo copy commit checks and stores it.
struct PreparedMemoCopy {
  // Kind "note", the new memo id, the rewritten body and metadata, no checksum.
  Document document;
  // The body first, then memo.source_text and memo.processed_text where the source holds them as strings; each
  // new text is checked against its old text before the copy is stored.
  std::vector<TextRewrite> text_rewrites;
  // The folder that receives the copy: the source's placement.parent when it is a string and the copy is not a
  // draft.
  std::optional<std::string> destination_folder_id;
  // Old stored attachment file name -> new stored name; the commit copies each file under its new name.
  std::map<std::string, std::string> attachment_renames;
  bool as_draft = false;
};

// Prepares the copy of `source` (a memo document, consumed). Reads `memo_files` and the attachment folder and may
// capture attachment files into the asset library; writes no memo row and no file of the copy, and runs inside the
// caller's transaction. Fails, leaving no partial copy, with "Invalid selections", "Invalid selection", "Invalid
// plans", "Invalid plan", "Invalid attachments", "Invalid filename", "Invalid attachment ID", "Invalid memo" (a
// `memo` member that is neither an object nor null), ApiError VALIDATION_FAILED "Repair the shared attachment
// name before copying", the copied-selection errors ("Plan selection mapping missing", "Selection mapping
// missing", "Invalid selected text", "selection {} has conflicting legacy {} attributes"), annotation reading
// errors, and database, asset, file and document errors as they are.
core::Result<PreparedMemoCopy> prepare_memo_copy(core::Connection& db, Document source, std::string_view seed,
                                                 const MemoCopyOptions& options);

// The texts that replace the source's layers in a copy made from an output.
struct MemoCopyTexts {
  std::string_view processed_text;
  std::string_view source_text;
  std::optional<std::string_view> config_json = std::nullopt;  // the processing configuration as JSON text
  std::optional<std::string_view> title = std::nullopt;
  std::string_view copied_at;
  std::optional<std::string_view> source_type = std::nullopt;
};

// A draft copy of `source` carrying the given texts: the body and memo.processed_text become the processed text,
// memo.source_text the source text, memo.last_text_layer "processed" when the processed text is not empty and
// differs from the source text (else "source"), memo.is_pinned 0 and, when given, memo.config_json the
// configuration text; then prepare_memo_copy as a draft with the given title, time and source type.
core::Result<PreparedMemoCopy> prepare_memo_copy_with_text(core::Connection& db, Document source,
                                                           std::string_view seed, const MemoCopyTexts& texts);

}  // namespace quillet::documents
