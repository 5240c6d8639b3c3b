#include "view_bridge/context_capture_reading.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/crypto.h"

namespace quillet::view_bridge {
namespace {

namespace types = application_api_types;
using Part = types::RequestContextPart;

types::CapturedTextSummary summary_of(const std::string& text) { return {text.size(), core::sha256_hex(text)}; }

// The page of `text` that a faithful front end answers `request` with, `page_size` bytes at most.
types::ContextCapturePage faithful_page(const std::string& text, const ContextPageRequest& request,
                                        std::uint64_t page_size = kContextPageLength) {
  types::ContextCapturePage page;
  page.capture_id = request.capture_id;
  page.part = request.part;
  page.offset = request.offset;
  page.text = text.substr(std::min<std::uint64_t>(request.offset, text.size()), std::min(page_size, request.length));
  page.chunk_sha256 = core::sha256_hex(page.text);
  const std::uint64_t end = page.offset + page.text.size();
  if (end < text.size()) page.next_offset = end;
  page.complete = page.offset == 0 && end == text.size();
  return page;
}

// A front end holding one frozen text per part, answering pages of at most `page_size` bytes, that notes
// every page request.
struct FakePageSource {
  explicit FakePageSource(std::map<Part, std::string> frozen = {}, std::uint64_t size = kContextPageLength)
      : texts(std::move(frozen)), page_size(size) {}

  std::map<Part, std::string> texts;
  std::uint64_t page_size;
  std::vector<ContextPageRequest> requests;

  ContextPageFetch fetch() {
    return [this](const ContextPageRequest& request) -> core::Result<types::ViewBridgeResult> {
      requests.push_back(request);
      auto page = faithful_page(texts[request.part], request, page_size);
      return types::ViewBridgeResult{types::ContextCapturePageReply{std::move(page)}};
    };
  }
};

std::string message_of(const core::Error& error) {
  const core::ApiError* api = core::find_api_error(error);
  return api != nullptr ? api->message : "not an ApiError: " + error.full_text();
}

TEST(ContextCapturePages, Invariants) {
  const std::string text(300000, 'a');
  const types::CapturedTextSummary whole = summary_of(text);
  const ContextPageRequest first{"cap", Part::Document, 0};
  const ContextPageRequest middle{"cap", Part::Document, kContextPageLength};
  const std::string empty;
  const struct Case {
    const char* name;
    ContextPageRequest request;
    std::function<void(types::ContextCapturePage&)> alter;
    bool accepted;
  } cases[] = {
      {"a faithful first page", first, [](auto&) {}, true},
      {"a faithful middle page", middle, [](auto&) {}, true},
      {"another capture", first, [](auto& p) { p.capture_id = "other"; }, false},
      {"another part", first, [](auto& p) { p.part = Part::Selection; }, false},
      {"another offset", middle, [](auto& p) { p.offset = 1; }, false},
      {"upper-case digest", first,
       [](auto& p) { std::ranges::transform(p.chunk_sha256, p.chunk_sha256.begin(), ::toupper); }, false},
      {"131073 bytes with their digest", first,
       [](auto& p) {
         p.text += 'a';
         p.chunk_sha256 = core::sha256_hex(p.text);
         p.next_offset = p.text.size();
       },
       false},
      {"no next offset before the end", first, [](auto& p) { p.next_offset.reset(); }, false},
      {"next offset past the page end", first, [](auto& p) { *p.next_offset += 1; }, false},
      {"complete on a partial page", first, [](auto& p) { p.complete = true; }, false},
      {"an empty page before the end", middle,
       [](auto& p) {
         p.text.clear();
         p.chunk_sha256 = core::sha256_hex("");
         p.next_offset = p.offset;
       },
       false},
      {"a page past the text's end", ContextPageRequest{"cap", Part::Document, 299999}, [](auto& p) {
         p.text = "aa";
         p.chunk_sha256 = core::sha256_hex(p.text);
       },
       false},
      {"an end that overflows", ContextPageRequest{"cap", Part::Document, UINT64_MAX}, [](auto& p) {
         p.text = "a";
         p.chunk_sha256 = core::sha256_hex(p.text);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = faithful_page(text, c.request);
    c.alter(page);
    EXPECT_EQ(page_answers_request(page, c.request, whole), c.accepted);
  }

  SCOPED_TRACE("the empty text");
  auto page = faithful_page(empty, first);
  EXPECT_TRUE(page.complete);
  EXPECT_TRUE(page_answers_request(page, first, summary_of(empty)));
  page.complete = false;
  EXPECT_FALSE(page_answers_request(page, first, summary_of(empty)));
}

TEST(ContextCapturePages, ReadingFollowsTheNextOffsets) {
  const struct Case {
    const char* name;
    std::string text;
    std::uint64_t page_size;
    std::vector<std::uint64_t> offsets;
  } cases[] = {
      {"empty text, one page", "", kContextPageLength, {0}},
      {"300000 bytes in three full pages", std::string(300000, 'x'), kContextPageLength,
       {0, kContextPageLength, 2 * kContextPageLength}},
      {"a front end answering shorter pages", "abcdefg", 3, {0, 3, 6}},
      {"multi-byte text", "\xc3\xa9t\xc3\xa9", kContextPageLength, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePageSource source({{Part::Selection, c.text}}, c.page_size);
    auto text = read_captured_text(source.fetch(), "cap", Part::Selection, summary_of(c.text));
    ASSERT_TRUE(text) << text.error().full_text();
    EXPECT_EQ(*text, c.text);
    std::vector<std::uint64_t> offsets;
    for (const auto& r : source.requests) {
      EXPECT_EQ(r.capture_id, "cap");
      EXPECT_EQ(r.part, Part::Selection);
      EXPECT_EQ(r.length, kContextPageLength);
      offsets.push_back(r.offset);
    }
    EXPECT_EQ(offsets, c.offsets);
  }
}

TEST(ContextCapturePages, ReadingFailures) {
  const std::string text = "frozen text";
  const struct Case {
    const char* name;
    ContextPageFetch fetch;
    types::CapturedTextSummary summary;
    std::string message;
  } cases[] = {
      {"the view's error, unchanged",
       [](const ContextPageRequest&) -> core::Result<types::ViewBridgeResult> {
         return core::api_failure(core::ErrorCode::NotFound, "Capture released");
       },
       summary_of(text), "Capture released"},
      {"a reply of another kind",
       [](const ContextPageRequest&) -> core::Result<types::ViewBridgeResult> {
         return types::ViewBridgeResult{types::ContextCaptureReleasedReply{true}};
       },
       summary_of(text), "Invalid invocation text page"},
      {"a page that breaks an invariant",
       [&](const ContextPageRequest& r) -> core::Result<types::ViewBridgeResult> {
         auto page = faithful_page(text, r);
         page.capture_id = "other";
         return types::ViewBridgeResult{types::ContextCapturePageReply{page}};
       },
       summary_of(text), "Invalid invocation text range or checksum"},
      {"pages that fit but whose text has another digest",
       [&](const ContextPageRequest& r) -> core::Result<types::ViewBridgeResult> {
         return types::ViewBridgeResult{types::ContextCapturePageReply{faithful_page(text, r)}};
       },
       types::CapturedTextSummary{text.size(), core::sha256_hex("frozen TEXT")}, "Invocation source checksum changed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_captured_text(c.fetch, "cap", Part::Document, c.summary);
    ASSERT_FALSE(read);
    EXPECT_EQ(message_of(read.error()), c.message);
  }
}

types::FrozenContextCapture capture_in_view(std::string view_id) {
  types::FrozenContextCapture capture;
  capture.capture_id = "cap";
  capture.captured_at = "t";
  types::ViewSummary scope;
  scope.view_id = std::move(view_id);
  capture.presentation.scope = scope;
  return capture;
}

TEST(FrozenCaptures, UseAndRefusals) {
  const std::string document = "the document, with its selected words";
  const std::string selection = "selected words";
  using Capture = types::FrozenContextCapture;
  const struct Case {
    const char* name;
    std::function<void(Capture&)> alter;
    std::string message;    // empty: accepted
    std::size_t page_reads;  // the page requests made
    bool released;
  } cases[] = {
      {"document and selection", [](Capture&) {}, "", 2, true},
      {"nothing captured",
       [](Capture& c) {
         c.document.reset();
         c.selection.reset();
         c.selection_locator.reset();
       },
       "", 0, true},
      {"another capture id", [](Capture& c) { c.capture_id = "cap2"; }, "Invocation capture identity changed", 0,
       false},
      {"another view", [](Capture& c) { c.presentation.scope->view_id = "v2"; }, "Invocation capture identity changed",
       0, false},
      {"no view at all", [](Capture& c) { c.presentation.scope.reset(); }, "Invocation capture identity changed", 0,
       false},
      {"over the budget together",
       [](Capture& c) {
         c.document->byte_count = kContextCaptureBudget;
         c.selection->byte_count = 1;
       },
       "The invocation snapshot exceeds the capture budget", 0, true},
      {"an overflowing sum",
       [](Capture& c) {
         c.document->byte_count = UINT64_MAX;
         c.selection->byte_count = 2;
       },
       "The invocation snapshot exceeds the capture budget", 0, true},
      {"occurrence 0", [](Capture& c) { c.selection_locator->occurrence = 0; }, "Invalid captured selection locator", 2,
       true},
      {"a 513-byte prefix", [](Capture& c) { c.selection_locator->prefix = std::string(513, 'p'); },
       "Invalid captured selection locator", 2, true},
      {"a locator without a selection", [](Capture& c) { c.selection.reset(); }, "Invalid captured selection locator",
       1, true},
      {"512-byte prefix and suffix",
       [](Capture& c) {
         c.selection_locator->prefix = std::string(512, 'p');
         c.selection_locator->suffix = std::string(512, 's');
       },
       "", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Capture capture = capture_in_view("v1");
    capture.document = summary_of(document);
    capture.selection = summary_of(selection);
    capture.selection_locator = types::CapturedSelectionLocator{"with its ", "", 1};
    c.alter(capture);
    FakePageSource source({{Part::Document, document}, {Part::Selection, selection}});
    std::vector<std::string> released;
    auto used = use_frozen_capture(types::ViewBridgeResult{types::ContextCaptureReply{capture}}, "cap", "v1",
                                   source.fetch(), [&](std::string_view id) { released.emplace_back(id); });
    if (c.message.empty()) {
      ASSERT_TRUE(used) << used.error().full_text();
      EXPECT_EQ(used->capture, capture);
      EXPECT_EQ(used->document, capture.document ? std::optional(document) : std::nullopt);
      EXPECT_EQ(used->selection, capture.selection ? std::optional(selection) : std::nullopt);
    } else {
      ASSERT_FALSE(used);
      EXPECT_EQ(message_of(used.error()), c.message);
    }
    EXPECT_EQ(source.requests.size(), c.page_reads);
    EXPECT_EQ(released, c.released ? std::vector<std::string>{"cap"} : std::vector<std::string>{});
  }
}

TEST(FrozenCaptures, RepliesThatAreNoCapture) {
  const auto view_error = core::api_failure(core::ErrorCode::NotFound, "View gone");
  const struct Case {
    const char* name;
    core::Result<types::ViewBridgeResult> reply;
    std::string message;
  } cases[] = {
      {"the view's error, unchanged", view_error, "View gone"},
      {"a reply of another kind", types::ViewBridgeResult{types::ContextCaptureReleasedReply{true}},
       "Invalid invocation capture response"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool released = false;
    FakePageSource source;
    auto used = use_frozen_capture(c.reply, "cap", "v1", source.fetch(),
                                   [&](std::string_view) { released = true; });
    ASSERT_FALSE(used);
    EXPECT_EQ(message_of(used.error()), c.message);
    EXPECT_FALSE(released);
  }
}

TEST(FrozenCaptures, TheBudgetErrorIsRetryable) {
  auto capture = capture_in_view("v1");
  capture.document = types::CapturedTextSummary{kContextCaptureBudget + 1, ""};
  FakePageSource source;
  auto used = use_frozen_capture(types::ViewBridgeResult{types::ContextCaptureReply{capture}}, "cap", "v1",
                                 source.fetch(), {});
  ASSERT_FALSE(used);
  const core::ApiError* api = core::find_api_error(used.error());
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(api->code, core::ErrorCode::CapabilityUnavailable);
  EXPECT_TRUE(api->retryable);
}

}  // namespace
}  // namespace quillet::view_bridge
