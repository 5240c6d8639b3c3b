// Test support for imports and the operations around them: a data directory of the test's own with the document
// store opened in it, and an application database (its own AppDatabase, not the process-wide one) whose
// document-store steps are the real replay and publication, with the document-commit mark kept by the fixture.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/sqlite.h"
#include "core/test_support/env_guard.h"
#include "core/test_support/temp_dir.h"
#include "db/db.h"
#include "documents/codec/checksum_encoding.h"
#include "documents/store/file_io.h"
#include "documents/store/files.h"
#include "documents/store/paths.h"
#include "documents/store/store.h"
#include "documents/store/store_tables.h"
#include "memos/migrations/schema.h"

namespace quillet::documents::test_support {

namespace fs = std::filesystem;

inline core::Result<void> import_store_schema(core::Connection& c) {
  QUILLET_TRY(memos::create_device_state_schema(c));
  return create_document_store_tables(c);
}

class ImportStore {
 public:
  ImportStore() {
    db::DocumentStoreHooks hooks;
    hooks.ready = [] { return true; };
    hooks.replay_pending_commit = [this](core::Connection& c) -> core::Result<void> {
      ++replays;
      if (!pending) return {};
      QUILLET_TRY(repair_database_from_store(c));
      pending = false;
      return {};
    };
    hooks.commit_changes = [](core::Connection& c) { return publish_dirty_documents(c, {}); };
    hooks.set_commit_pending = [this](bool value) { pending = value; };
    database_.set_document_store_hooks(std::move(hooks));
    auto opened = database_.init(dir_.path(), import_store_schema);
    EXPECT_TRUE(opened.has_value()) << opened.error().full_text();
    EXPECT_TRUE(open_document_store().has_value());
    fs::create_directories(memo_files_root());
  }
  ImportStore(const ImportStore&) = delete;
  ImportStore& operator=(const ImportStore&) = delete;

  db::AppDatabase& database() { return database_; }
  fs::path store() const { return document_store_dir(); }

  template <class F>
  auto with(F&& fn) {
    return database_.with_connection(std::forward<F>(fn));
  }

  void exec(const std::string& sql) {
    auto done = with([&](core::Connection& c) { return c.execute(sql); });
    ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().full_text();
  }
  // The first column of the first row as text, "<none>" without a row.
  std::string column(const std::string& sql) {
    auto value = with([&](core::Connection& c) -> core::Result<std::string> {
      auto st = QUILLET_TRY(c.prepare(sql));
      return QUILLET_TRY(st.query_one([](const core::Statement& r) { return r.column_text(0); })).value_or("<none>");
    });
    EXPECT_TRUE(value.has_value()) << sql << ": " << value.error().full_text();
    return value.value_or("<error>");
  }

  // Writes a file of the store (path relative to its root).
  void put(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(write_store_file(store() / path, bytes).has_value()) << path;
  }
  // The content of a file of the store, none when it is absent.
  std::optional<std::string> get(const std::string& path) const {
    std::ifstream in(store() / path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Puts `document` (encoded with its checksum) at "<area>/<its relative path>".
  void place(const std::string& area, const Document& document) {
    put(area + "/" + document_relative_path(document.kind, document.id), *encode_document(document, true));
  }

  bool pending = false;
  int replays = 0;

 private:
  quillet::test_support::TempDir dir_{"import"};
  quillet::test_support::EnvGuard env_{"QUILLET_DATA_DIR", dir_.path().string()};
  db::AppDatabase database_;
};

// A tag label with its checksum.
inline Document tag_label(const std::string& id, const std::string& name, nlohmann::json extra = nlohmann::json::object()) {
  nlohmann::json metadata = {{"kind", "tag"}, {"name", name}};
  metadata.update(extra);
  return *make_checksummed_document("label", id, std::move(metadata), "");
}

}  // namespace quillet::documents::test_support
