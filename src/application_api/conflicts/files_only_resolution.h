// For tests: the file and commit side of the store's resolution; loading reviews and discarding drafts are not
// asked for and fail with "not used".
#pragma once

#include <string_view>
#include <vector>

#include "application_api/conflicts/local_resolution.h"

namespace quillet::test_support {

class FilesOnlyResolution : public application_api::StoreFilesResolution {
 public:
  using StoreFilesResolution::StoreFilesResolution;
  core::Result<application_api::LocalConflictReview> load_review(std::string_view, std::string_view) override {
    return core::fail("not used");
  }
  core::Result<std::vector<application_api::RetainedDraftRemoval>> retained_draft_for_discard(
      std::string_view, std::string_view, std::string_view) override {
    return core::fail("not used");
  }
};

}  // namespace quillet::test_support
