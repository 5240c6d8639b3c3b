// The built-in stand-in for the renderer page where no web view runs (the headless shell): it hears the requests
// the relays send to the renderer window and answers them natively through the same answer commands a page
// would call, as the window "automation-renderer".
//
// Markdown parse requests are answered with the digest of the text and a node tree made by the project's Markdown
// scanner; plain-text requests with the text of the Markdown. What only a browser engine can do is refused as an
// unavailable renderer: diagram previews with "Document renderer is unavailable", dialect checks and export
// renders with renderer_unavailable_error().
#pragma once

#include <string>
#include <string_view>

#include "renderer_relay/relays.h"

namespace quillet::renderer_relay {

// The node tree of a Markdown text as compact JSON: {"type": "doc", "content": [...]}, each element a node with its
// "type", its attributes and its "content", each leaf a node with its "type" and, where it has one, its "text"
// (the source bytes it covers).
std::string markdown_node_json(std::string_view markdown);

// The plain text of a Markdown text: its texts (escapes and entities resolved), code spans and code block lines, a
// line feed for each line break and at the end of each block; the markup of blocks, links, images, code and HTML
// dropped. Emphasis markers stay in the text, as the scanner does not resolve emphasis.
std::string markdown_plain_text(std::string_view markdown);

// Makes the stand-in the listener of `relays`. `relays` must outlive its listener (keep it or replace it).
void attach_headless_renderer(RendererRelays& relays);

// For the headless start: attaches the stand-in to the process's relays and reports the renderer ready.
void start_headless_renderer();

}  // namespace quillet::renderer_relay
