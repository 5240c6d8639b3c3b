// The scanner must never crash, loop or go quadratic, whatever the bytes: random texts over the characters that
// matter, and the inputs known to make Markdown parsers slow (long runs of openers without closers, deep nesting).
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "markdown/markdown.h"
#include "markdown/test_support.h"

namespace quillet::markdown {
namespace {

std::string repeat(std::string_view unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(MarkdownRobustness, RandomTextsKeepTheInvariants) {
  static const char alphabet[] = "[]()!<>`$\\&*_~|:^#-=+.1 \t\n\n\r\"'{}xa/";
  std::mt19937 rng(99);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    std::size_t length = rng() % 200;
    for (std::size_t k = 0; k < length; ++k) {
      // Mostly syntax characters, now and then any byte (also bytes that are not UTF-8).
      text.push_back(rng() % 8 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % (sizeof(alphabet) - 1)]);
    }
    for (const Options& options : {Options{}, Options::all()}) {
      Document doc = parse(text, options);
      ASSERT_EQ(test_support::check_invariants(text, doc), "") << test_support::show(text, {0, text.size()});
    }
  }
}

struct Pathological {
  const char* name;
  std::string text;
};

std::vector<Pathological> pathological_inputs() {
  const std::size_t n = 40000;
  std::vector<Pathological> out = {
      {"openers", repeat("[", n)},
      {"closers", repeat("]", n)},
      {"nested brackets", repeat("[", n) + repeat("]", n)},
      {"image openers", repeat("![", n)},
      {"bracket pairs with a definition", repeat("[a]", n) + "\n\n[a]: b\n"},
      {"nested brackets with a definition", repeat("[", n / 4) + "a" + repeat("]", n / 4) + "\n\n[a]: b\n"},
      {"unclosed inline links", repeat("[a](", n)},
      {"unclosed pointy destinations", repeat("[a](<", n)},
      {"unclosed titles", repeat("[a](b \"", n)},
      {"links then openers", repeat("[", n) + repeat("[a](b)", n)},
      {"parentheses", repeat("(", n) + repeat(")", n)},
      {"backticks", repeat("`", n)},
      {"backtick runs of growing length", [] {
         std::string s;
         for (std::size_t k = 1; k < 300; ++k) s += repeat("`", k) + "a";
         return s;
       }()},
      {"unmatched backticks", repeat("`a", n)},
      {"emphasis runs", repeat("*a_", n)},
      {"angle brackets", repeat("<", n)},
      {"unclosed tags", repeat("<a ", n)},
      {"unclosed attribute values", repeat("<a b='", n)},
      {"unclosed comments", repeat("<!--", n)},
      {"unclosed processing instructions", repeat("<?", n)},
      {"unclosed CDATA", repeat("<![CDATA[", n)},
      {"unclosed declarations", repeat("<!X", n)},
      {"unclosed autolinks", repeat("<http:", n)},
      {"entities", repeat("&", n) + repeat("&#", n) + repeat("&amp", n)},
      {"backslashes", repeat("\\", n)},
      {"dollars", repeat("$", n)},
      {"unclosed math", repeat("$a", n)},
      {"unclosed display math", repeat("$$a", n)},
      {"footnote openers", repeat("[^", n)},
      {"wiki openers", repeat("[[", n)},
      {"pipes", "a|b\n-|-\n" + repeat("|", n)},
      {"wide table", repeat("|a", n / 4) + "\n" + repeat("|-", n / 4) + "\n" + repeat("|x", n / 4)},
      {"deep block quotes", repeat(">", n)},
      {"deep block quotes over lines", repeat(repeat("> ", 300) + "a\n", 300)},
      {"deep lists", [] {
         std::string s;
         for (std::size_t k = 0; k < 500; ++k) s += repeat("  ", k) + "- x\n";
         return s + repeat("\n", 2000);
       }()},
      {"list markers", repeat("- ", n)},
      {"ordered markers", repeat("1. ", n)},
      {"many lines of a list", repeat("- a\n  b\n\n", n / 8)},
      {"many definitions", repeat("[a]: b\n", n / 4) + repeat("[a] ", n / 4)},
      {"unclosed fences", repeat("```\n", n / 4)},
      {"HTML block lines", "<div>\n" + repeat("<p>[a](b)\n", n / 8)},
      {"headings", repeat("# a {#x}\n", n / 8)},
      {"definition markers", "a\n" + repeat(": b\n", n / 4)},
      {"metadata without end", "---\na: b\n" + repeat("c\n", n / 2)},
      {"footnote definitions", repeat("[^a]: b\n    c\n", n / 8)},
  };
  return out;
}

TEST(MarkdownRobustness, PathologicalInputsStayFast) {
  for (const Pathological& p : pathological_inputs()) {
    SCOPED_TRACE(p.name);
    for (const Options& options : {Options{}, Options::all()}) {
      auto begin = std::chrono::steady_clock::now();
      Document doc = parse(p.text, options);
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      // A linear scan of these few hundred kilobytes takes milliseconds, even with sanitizers; a quadratic one
      // takes minutes.
      EXPECT_LT(seconds, 3.0);
      EXPECT_EQ(test_support::check_invariants(p.text, doc), "");
    }
  }
}

}  // namespace
}  // namespace quillet::markdown
