#include "documents/validation/media.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/api_error.h"
#include "core/crypto.h"
#include "documents/validation/test_support.h"

namespace quillet::documents {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using validation_testing::expect_api_error;

MediaEntry image(std::string text) { return {MediaKind::Image, std::move(text)}; }
MediaEntry drawing(std::string text) { return {MediaKind::Drawing, std::move(text)}; }
MediaEntry html(std::string text) { return {MediaKind::Html, std::move(text)}; }

TEST(DocumentMedia, Inventory) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<MediaEntry> expected;
  };
  const Case cases[] = {
      {"inline and reference images, destinations resolved",
       "![a](a.png) ![b][ref] ![c](my\\_file.png)\n\n[ref]: <b c.png>\n",
       {image("a.png"), image("b c.png"), image("my_file.png")}},
      {"links and code yield nothing", "[a](a.png) `![x](x.png)`\n\n    ![y](y.png)\n", {}},
      {"drawing block in any case, more words allowed, text trimmed",
       "```Excalidraw some words\n\n  scene.excalidraw  \n\n```\n",
       {drawing("scene.excalidraw")}},
      {"drawing block keeps inner lines", "~~~EXCALIDRAW\na\nb\n~~~\n", {drawing("a\nb")}},
      {"first word only merely beginning with excalidraw", "```excalidrawing\nx.excalidraw\n```\n", {}},
      {"indented code block is no drawing", "    excalidraw\n    x.excalidraw\n", {}},
      {"drawing block inside a list item", "- ```excalidraw\n  d.excalidraw\n  ```\n", {drawing("d.excalidraw")}},
      {"a fence the text never closes still ends with the text",
       "```excalidraw\nopen.excalidraw\n",
       {drawing("open.excalidraw")}},
      {"each line of an HTML block",
       "<div>\n<b>x</b>\n</div>\n",
       {html("<div>\n"), html("<b>x</b>\n"), html("</div>\n")}},
      {"inline pieces; line breaks in every accepted form skipped",
       "a <b>bold</b> b<br>c<BR/>d<br />e<span class=\"x\">f</span>",
       {html("<b>"), html("</b>"), html("<span class=\"x\">"), html("</span>")}},
      {"a br with attributes is HTML", "a<br class=\"x\">b", {html("<br class=\"x\">")}},
      {"a line-break HTML block line is skipped", "<br>\n", {}},
      {"nothing inside an annotation's attribute block",
       "[<b>x</b> ![i](in.png)]{#s1 .memo-annotation data-comment=\"<i>y</i> ![o](out.png)\"}",
       {html("<b>"), html("</b>"), image("in.png")}},
      {"document order across kinds",
       "<i>a</i>\n\n![p](p.png)\n\n```excalidraw\nd\n```\n",
       {html("<i>"), html("</i>"), image("p.png"), drawing("d")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(collect_document_media(c.text), ElementsAreArray(c.expected));
  }
}

TEST(DocumentMedia, LineBreakTags) {
  for (const char* yes : {"<br>", "<BR>", "<br/>", "<br />", "  < br / >\n", "<Br\t/>", "<bR >"}) {
    EXPECT_TRUE(is_line_break_tag(yes)) << yes;
  }
  for (const char* no : {"<br class=\"x\">", "<b>", "</br>", "<br//>", "br", "<>", "<", "<brr>", "<br>x"}) {
    EXPECT_FALSE(is_line_break_tag(no)) << no;
  }
}

TEST(DocumentMedia, WebAddressesWithAHost) {
  for (const char* yes :
       {"https://example.com/a.png", "HTTP://Example.com", "http://user:pw@host:8080/x", "https:example.com/a.png",
        "http:\\\\host\\x", " https://host/\n", "http://[::1]/x", "http://host:/x", "http://ex%61mple.com/",
        "https://h\tost/", "http://host:00080/", "https://a@b@host/"}) {
    EXPECT_TRUE(is_web_address_with_host(yes)) << yes;
  }
  for (const char* no : {"ftp://host/x.png", "https://", "https:///", "http://user@/x", "http://host:65536/",
                         "http://host:8a/", "http://ho st/", "http://[zz]/", "http://[::1", "mailto:a@b", "a.png",
                         "data:image/png;base64,AA==", "http://a<b/", "http://%zz/", "http://a%2Fb/", "http//host"}) {
    EXPECT_FALSE(is_web_address_with_host(no)) << no;
  }
}

TEST(DocumentMedia, NumericHostsMustBeIpv4Addresses) {
  struct Case {
    const char* host;
    bool web;
  };
  const Case cases[] = {
      {"1.2.3.4", true},
      {"0x7f.1", true},
      {"127.1", true},
      {"4294967295", true},
      {"0xffffffff", true},
      {"0300.0250.1.1", true},  // octal
      {"1.2.3.4.", true},       // one trailing dot is ignored
      {"1.2.3.4..", true},      // with two, the last label is empty: a domain name, not a number
      {"0x", true},             // "0x" alone is the number 0
      {"255.255.65535", true},
      {"example.com", true},
      {"0x1g", true},    // not a number, so a domain name
      {"1.2.3.4a", true},
      {"09.example", true},
      {"1.2.3.4.5", false},
      {"999.1.1.1", false},
      {"4294967296", false},
      {"0x100000000", false},
      {"99999999999999999999999", false},
      {"1.2.3.09", false},  // 9 is no octal digit
      {"1.2.3.0x", true},
      {"1.256.3.4", false},
      {"1.2.65536", false},
      {"1..2", false},
      {"example.0x1", false},
      {"example.123", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(is_web_address_with_host(std::string("http://") + c.host + "/x.png"), c.web);
    EXPECT_EQ(is_web_address_with_host(std::string("https://user@") + c.host + ":8080"), c.web);
  }
}

// A resolver that records what it is asked and refuses the names it is told to.
struct RecordingResolver {
  std::vector<MediaEntry> asked;
  std::set<std::string> refused;
  LocalMediaResolver fn() {
    return [this](std::string_view name, MediaKind kind) -> core::Result<void> {
      asked.push_back({kind, std::string(name)});
      if (refused.contains(std::string(name))) {
        return core::fail(core::into_error(core::ApiError::make(core::ErrorCode::NotFound, "refused", false)));
      }
      return {};
    };
  }
};

TEST(DocumentMedia, BaselineAllowances) {
  struct Case {
    const char* name;
    std::vector<std::string> baselines;
    std::string candidate;
    std::vector<MediaEntry> checked;
  };
  const Case cases[] = {
      {"identical text: nothing is checked, HTML included",
       {"<div>x</div>\n\n![a](a.png)"},
       "<div>x</div>\n\n![a](a.png)",
       {}},
      {"twice in the baseline, twice in the candidate", {"![a](a.png) ![a](a.png)"}, "![a](a.png) ![a](a.png) x", {}},
      {"a third copy is checked", {"![a](a.png) ![a](a.png)"}, "![a](a.png) ![a](a.png) ![a](a.png)", {image("a.png")}},
      {"counts of several baselines are not added",
       {"![a](a.png)", "![a](a.png)"},
       "![a](a.png) ![a](a.png)",
       {image("a.png")}},
      {"the largest count of any one baseline",
       {"![a](a.png)", "![a](a.png) ![a](a.png)"},
       "![a](a.png) ![a](a.png)",
       {}},
      {"kinds do not mix", {"```excalidraw\na.png\n```"}, "![a](a.png)", {image("a.png")}},
      {"a changed destination is new", {"![a](a.png)"}, "![a](./a.png)", {image("a.png")}},
      {"local names decoded, one ./ removed",
       {},
       "![a](./my%20file.png)\n\n```excalidraw\n./d%2Eexcalidraw\n```",
       {image("my file.png"), drawing("d.excalidraw")}},
      {"web addresses and embedded images need no attachment",
       {},
       "![w](https://example.com/w.png) ![e](data:image/png;base64," + core::base64_encode("PNG") + ")",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingResolver resolver;
    auto result = check_document_media(c.baselines, c.candidate, resolver.fn());
    EXPECT_TRUE(result.has_value()) << result.error().full_text();
    EXPECT_THAT(resolver.asked, ElementsAreArray(c.checked));
  }
}

TEST(DocumentMedia, NewMediaRefused) {
  const core::ApiError unavailable_media = core::ApiError::make(
      core::ErrorCode::ValidationFailed, "Media must reference an attachment available to this memo", false);
  struct Case {
    const char* name;
    std::string candidate;
    core::ApiError expected;
  };
  const Case cases[] = {
      {"new raw HTML block", "![a](a.png)\n\n<div>x</div>\n",
       core::ApiError::make(core::ErrorCode::CapabilityUnavailable, "Changed HTML requires the supported media service",
                            true)},
      {"new inline HTML", "![a](a.png) <b>x</b>",
       core::ApiError::make(core::ErrorCode::CapabilityUnavailable, "Changed HTML requires the supported media service",
                            true)},
      {"data URL without base64", "![e](data:image/png,UE5H)",
       core::ApiError::make(core::ErrorCode::ValidationFailed, "Invalid embedded image data", false)},
      {"data URL with bad base64", "![e](data:image/png;base64,UE4)",
       core::ApiError::make(core::ErrorCode::ValidationFailed, "Invalid embedded image data", false)},
      {"an ftp address is a local name", "![f](ftp://host/f.png)", unavailable_media},
      {"upper-case data scheme is a local name", "![e](DATA:image/png;base64,UE5H)", unavailable_media},
      {"sub-directory", "![s](sub/s.png)", unavailable_media},
      {"fragment", "![s](s.png#top)", unavailable_media},
      {"query", "![s](s.png?v=2)", unavailable_media},
      {"parent", "![s](..)", unavailable_media},
      {"dot after ./", "![s](./.)", unavailable_media},
      {"empty after ./", "![s](./)", unavailable_media},
      {"backslash", "![s](a%5Cb.png)", unavailable_media},
      {"drawing naming a sub-directory", "```excalidraw\nd/x.excalidraw\n```", unavailable_media},
      {"empty drawing block", "```excalidraw\n\n```", unavailable_media},
      {"the resolver's error unchanged", "![r](refused.png)",
       core::ApiError::make(core::ErrorCode::NotFound, "refused", false)},
      {"the first failure wins", "![s](..) <b>x</b>", unavailable_media},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingResolver resolver;
    resolver.refused = {"refused.png"};
    auto result = check_document_media({"![a](a.png)"}, c.candidate, resolver.fn());
    ASSERT_FALSE(result.has_value());
    expect_api_error(result, c.expected);
  }
}

}  // namespace
}  // namespace quillet::documents
