#include "memo_files/attachment_references.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/api_error.h"
#include "memo_files/source_references.h"

namespace quillet::memo_files {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(AttachmentDestination, DecodeAndParse) {
  struct Case {
    const char* destination;
    std::optional<AttachmentDestination> parsed;
  };
  const Case cases[] = {
      {"./photo.png?v=2#top", AttachmentDestination{"./", "photo.png", "?v=2#top"}},
      {"photo.png", AttachmentDestination{"", "photo.png", ""}},
      {"photo.png#x?y", AttachmentDestination{"", "photo.png", "#x?y"}},
      {"my%20file.png", AttachmentDestination{"", "my file.png", ""}},
      {"%zz.png", AttachmentDestination{"", "%zz.png", ""}},
      // A lone escape that decodes to a byte that is not UTF-8: the whole destination stays as written.
      {"%E9.png", AttachmentDestination{"", "%E9.png", ""}},
      {"%C3%A9.png", AttachmentDestination{"", "\xC3\xA9.png", ""}},
      {"%2E/x.png", AttachmentDestination{"./", "x.png", ""}},
      {"%2e%2E", std::nullopt},  // ".."
      {"x.png%", AttachmentDestination{"", "x.png%", ""}},
      {"x.png%4", AttachmentDestination{"", "x.png%4", ""}},
      {"x%3F.png", AttachmentDestination{"", "x", "?.png"}},  // the decoded "?" starts the suffix
      {"Photo.PNG", AttachmentDestination{"", "Photo.PNG", ""}},
      {"sub/file.png", std::nullopt},
      {"scheme:x.png", std::nullopt},
      {"attachment:0123", std::nullopt},
      {"doc:abc", std::nullopt},
      {"a\\b.png", std::nullopt},
      {"a%5Cb.png", std::nullopt},
      {"./", std::nullopt},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"./..", std::nullopt},
      {"?x", std::nullopt},
      {"#x", std::nullopt},
      {"./#x", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    EXPECT_EQ(parse_attachment_destination(c.destination), c.parsed);
  }
  EXPECT_EQ(decode_link_destination("a%41%4a%zz%"), "aAJ%zz%");
  EXPECT_EQ(decode_link_destination("%FF%41"), "%FF%41");
}

TEST(AttachmentReferences, ReferencedNames) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"same file three times, once with a prefix and a suffix", "[a](x.png) ![b](./x.png?v=1) <img src=\"x.png\">",
       {"x.png"}},
      {"byte order", "[a](b.png) [c](B.png) [d](a.png)", {"B.png", "a.png", "b.png"}},
      {"URLs and tokens are not attachments", "[a](https://x.y/a.png) [b](attachment:abc) [c](doc:1) [d](sub/e.png)",
       {}},
      {"definition", "[r]: my%20file.png\n", {"my file.png"}},
      {"html srcset", R"(<img srcset="a.png 1x, b.png 2x">)", {"a.png", "b.png"}},
      {"drawing block", "```excalidraw\nplan.png\n```\n", {"plan.png"}},
      {"code is not searched", "`[a](x.png)`\n\n```\n![b](y.png)\n```\n", {}},
      {"label holding raw HTML with brackets", "see [a <span title=\"]\">b</span>](x.png) [c <i title='['>d</i>](y.png)",
       {"x.png", "y.png"}},
      {"annotation attributes are not searched", "[see [a](x.png)]{#s .memo-annotation data-comment=\"[b](y.png)\"}",
       {"x.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::set<std::string> names = referenced_attachment_names(c.text);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), c.names);
  }
}

TEST(AttachmentReferences, Unlink) {
  struct Case {
    const char* name;
    const char* text;
    std::set<std::string> names;
    const char* result;
  };
  const Case cases[] = {
      {"link keeps its label", "see [the photo](x.png) here", {"x.png"}, "see the photo here"},
      {"link with a title and a prefix", "[a *b*](./x.png?v=1 \"t\")!", {"x.png"}, "a *b*!"},
      {"link written in angle brackets", "[a](<x y.png>)", {"x y.png"}, "a"},
      {"percent-encoded destination", "[a](x%20y.png)", {"x y.png"}, "a"},
      {"image goes entirely", "before ![alt](x.png) after", {"x.png"}, "before  after"},
      {"image inside a link label goes with the link", "[![alt](x.png)](x.png) end", {"x.png"}, " end"},
      {"image inside a link to another file", "[![alt](x.png) text](y.png)", {"x.png"}, "[ text](y.png)"},
      {"link to another file around an image to remove stays a link", "[t ![i](y.png)](x.png)", {"x.png"},
       "t ![i](y.png)"},
      {"reference definition and reference link", "[photo][r] and ![pic][r]\n\n[r]: x.png\n", {"x.png"},
       "photo and \n\n\n"},
      {"collapsed and shortcut links", "[r][] [r]\n\n[r]: x.png \"title\"\n", {"x.png"}, "r r\n\n\n"},
      {"label with brackets and a code span", "[a [b] `]` c](x.png)", {"x.png"}, "a [b] `]` c"},
      {"label with an escaped bracket", "[a \\] b](x.png)", {"x.png"}, "a \\] b"},
      {"link in a block quote spanning lines", "> [multi\n> line](x.png)\n", {"x.png"}, "> multi\n> line\n"},
      {"link in a list item after a tab", "1. x\n   \t[tab](x.png)\n", {"x.png"}, "1. x\n   \ttab\n"},
      {"link in a table cell", "| a | b |\n|---|---|\n| [c](x.png) | e |\n", {"x.png"},
       "| a | b |\n|---|---|\n| c | e |\n"},
      {"label holding raw HTML with a closing bracket", "see [a <span title=\"]\">b</span>](x.png) end", {"x.png"},
       "see a <span title=\"]\">b</span> end"},
      {"label holding raw HTML with an opening bracket", "see [a <span title=\"[\">b</span>](x.png) end", {"x.png"},
       "see a <span title=\"[\">b</span> end"},
      {"link in the label of an annotation span", "[see [a](x.png)]{#s1 .memo-annotation}", {"x.png"},
       "[see a]{#s1 .memo-annotation}"},
      {"drawing block with spaces around its info string", "text\n```  excalidraw  \nx.png\n```\nafter\n",
       {"x.png"}, "text\nafter\n"},
      {"drawing block in a block quote", "> ```excalidraw\n> x.png\n> ```\n", {"x.png"}, "> "},
      {"two links, one removed", "[a](x.png) [b](y.png)", {"x.png"}, "a [b](y.png)"},
      {"two names", "[a](x.png) ![b](y.png) [c](z.png)", {"x.png", "y.png"}, "a  [c](z.png)"},
      {"inline code is left alone", "`[a](x.png)` [b](x.png)", {"x.png"}, "`[a](x.png)` b"},
      {"fenced code is left alone", "```\n[a](x.png)\n```\n", {"x.png"}, "```\n[a](x.png)\n```\n"},
      {"a plain fenced block naming the file is left alone", "```text\nx.png\n```\n", {"x.png"},
       "```text\nx.png\n```\n"},
      {"autolinks are not attachment references", "<https://x.y/x.png> <x.png>", {"x.png"},
       "<https://x.y/x.png> <x.png>"},
      {"URL with the same file name", "[a](https://x.y/x.png)", {"x.png"}, "[a](https://x.y/x.png)"},
      {"names the text does not reference", "[a](y.png) ![b](z.png)", {"x.png"}, "[a](y.png) ![b](z.png)"},
      {"other case is another file", "[a](X.PNG)", {"x.png"}, "[a](X.PNG)"},
      {"empty text", "", {"x.png"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::Result<std::string> result = unlink_attachment_references(c.text, c.names);
    ASSERT_TRUE(result.has_value()) << result.error().full_text();
    EXPECT_EQ(*result, c.result);
  }
}

TEST(AttachmentReferences, UnlinkRefusesReferencesItCannotRemove) {
  const char* cases[] = {
      R"(<img src="x.png"> and [a](x.png))",
      "<p>\n<a href='./x.png#p'>x</a>\n</p>\n",
      R"(<video poster="x.png"></video>)",
      R"(<picture><source srcset="y.png 1x, x.png 2x"></picture>)",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    core::Result<std::string> result = unlink_attachment_references(text, {"x.png"});
    ASSERT_FALSE(result.has_value());
    const core::ApiError* api = core::find_api_error(result.error());
    ASSERT_NE(api, nullptr) << result.error().full_text();
    EXPECT_EQ(api->code, core::ErrorCode::CapabilityUnavailable);
    EXPECT_EQ(api->message, "Remove unsupported HTML attachment references before deleting the attachment");
    EXPECT_TRUE(api->retryable);
    EXPECT_TRUE(api->details.is_null());
  }
  // HTML that names another file does not stand in the way.
  EXPECT_EQ(unlink_attachment_references(R"(<img src="y.png"> [a](x.png))", {"x.png"}).value(),
            R"(<img src="y.png"> a)");
  // Raw HTML inside inline code is code, not HTML.
  EXPECT_EQ(unlink_attachment_references("`<img src=\"x.png\">`", {"x.png"}).value(), "`<img src=\"x.png\">`");
}

TEST(AttachmentReferences, OnlyExactExcalidrawBlocksAreDrawingReferences) {
  struct Case {
    const char* fence;  // the opening fence line
    bool reference;
  };
  const Case cases[] = {
      {"```excalidraw", true},
      {"```   excalidraw   ", true},
      {"```Excalidraw", false},
      {"```EXCALIDRAW", false},
      {"```excalidraw json", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fence);
    const std::string text = std::string("before\n\n") + c.fence + "\n  x.png  \n```\n\nafter\n";
    // Every one of these blocks is still a drawing to the general reference scan.
    bool scanned = false;
    for (const SourceReference& r : collect_source_references(text)) {
      if (r.target == "x.png") scanned = r.drawing_info.has_value();
    }
    EXPECT_TRUE(scanned);

    EXPECT_EQ(referenced_attachment_names(text), c.reference ? std::set<std::string>{"x.png"} : std::set<std::string>{});
    core::Result<std::string> unlinked = unlink_attachment_references(text, {"x.png"});
    ASSERT_TRUE(unlinked.has_value()) << unlinked.error().full_text();
    EXPECT_EQ(*unlinked, c.reference ? "before\n\n\nafter\n" : text);
    const std::string renamed = rename_attachment_references(text, {{"x.png", "y.png"}});
    EXPECT_EQ(renamed.find("y.png") != std::string::npos, c.reference);
  }
  // Both kinds in one text: the drawing goes, the other block stays, and nothing is refused.
  EXPECT_EQ(unlink_attachment_references("```excalidraw json\nx.png\n```\n```excalidraw\nx.png\n```\n", {"x.png"})
                .value(),
            "```excalidraw json\nx.png\n```\n");
}

TEST(AttachmentReferences, Rename) {
  struct Case {
    const char* name;
    const char* text;
    std::map<std::string, std::string> renames;
    const char* result;
  };
  const Case cases[] = {
      {"prefix and suffix are kept", "[a](./a.png#x)", {{"a.png", "b.png"}}, "[a](./b.png#x)"},
      {"image and HTML attribute", R"(![i](a.png) <img src="a.png">)", {{"a.png", "b.png"}},
       R"(![i](b.png) <img src="b.png">)"},
      {"the new name is written as it is", "[a](a%20b.png)", {{"a b.png", "c d.png"}}, "[a](c d.png)"},
      {"angle brackets stay", "[a](<a b.png> \"t\")", {{"a b.png", "c.png"}}, "[a](<c.png> \"t\")"},
      {"definition and srcset", "[r]: a.png\n\n<img srcset=\"a.png 1x, x.png 2x\">\n", {{"a.png", "b.png"}},
       "[r]: b.png\n\n<img srcset=\"b.png 1x, x.png 2x\">\n"},
      {"drawing block line", "```excalidraw\n  a.png  \n```\n", {{"a.png", "copy-1.png"}},
       "```excalidraw\n  copy-1.png  \n```\n"},
      {"two names, later offsets first", "[a](a.png) [b](bb.png) [c](a.png)",
       {{"a.png", "long-name.png"}, {"bb.png", "b.png"}}, "[a](long-name.png) [b](b.png) [c](long-name.png)"},
      {"code, URLs and other files stay", "`[a](a.png)` [b](https://h/a.png) [c](A.png)", {{"a.png", "b.png"}},
       "`[a](a.png)` [b](https://h/a.png) [c](A.png)"},
      {"destinations on block quote continuation lines", "> see [x](\n> a.png) end\n>\n> [r]:\n> ./a.png#t\n",
       {{"a.png", "b.png"}}, "> see [x](\n> b.png) end\n>\n> [r]:\n> ./b.png#t\n"},
      {"destination in angle brackets on a block quote continuation line", "> ![x](\n> <a b.png>)",
       {{"a b.png", "c.png"}}, "> ![x](\n> <c.png>)"},
      {"no renames", "[a](a.png)", {}, "[a](a.png)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rename_attachment_references(c.text, c.renames), c.result);
  }
}

TEST(AttachmentReferences, RenamedLinksStayReferences) {
  // Names in the stored form that copies produce stay valid destinations after a rename.
  const std::string renamed = rename_attachment_references(
      "[a](photo.png) ![b](./photo.png?v=2)",
      {{"photo.png", "copy-5a0d3c2f4f1c0b9e8d7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c2d1e0f9a8b7c6d5e.png"}});
  EXPECT_THAT(referenced_attachment_names(renamed),
              ElementsAre("copy-5a0d3c2f4f1c0b9e8d7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c2d1e0f9a8b7c6d5e.png"));
  EXPECT_THAT(referenced_attachment_names(rename_attachment_references("[a](photo.png)", {{"photo.png", "x.png"}})),
              ElementsAre("x.png"));
  EXPECT_THAT(referenced_attachment_names(""), IsEmpty());
}

}  // namespace
}  // namespace quillet::memo_files
