/*
 * Wraps pugixml in small value types. XmlDocument::parse builds the tree or throws with a
 * position, and XmlNode handles then search that tree and convert its attributes. Handles do not
 * own the tree, so an XmlDocument sharing it must outlive them.
 */
#include "engine/platform/xml.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace kx {

XmlError::XmlError(const std::string& src, int l, int c, size_t off, const std::string& what)
    : std::runtime_error(src + ": malformed XML at line " + std::to_string(l) + ", column " +
                         std::to_string(c) + ": " + what),
      source(src),
      line(l),
      column(c),
      offset(off),
      description(what) {}

namespace {
// Compares whole views, so `name` need not be zero-terminated. Case matters, and the first match
// wins.
pugi::xml_attribute find_attribute(const pugi::xml_node& n, std::string_view name) {
  for (pugi::xml_attribute a : n.attributes())
    if (name == a.name()) return a;
  return {};
}
}  // namespace

bool XmlNode::has_attribute(std::string_view name) const {
  return static_cast<bool>(find_attribute(node_, name));
}

std::string XmlNode::attribute(std::string_view name, std::string_view fallback) const {
  pugi::xml_attribute a = find_attribute(node_, name);
  // An attribute that is present but empty gives "", not the fallback.
  return a ? std::string(a.value()) : std::string(fallback);
}

int XmlNode::attribute_int(std::string_view name, int fallback) const {
  pugi::xml_attribute a = find_attribute(node_, name);
  if (!a) return fallback;
  const char* s = a.value();
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old ERANGE would otherwise reject a
  // good number.
  errno = 0;
  long v = std::strtol(s, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // Trailing blanks are accepted, other trailing text is not: "12 " gives 12, "12px" the fallback.
  // The limit checks matter where long is wider than int, as for 3000000000.
  if (end == s || *end != '\0' || errno == ERANGE || v < std::numeric_limits<int>::min() ||
      v > std::numeric_limits<int>::max())
    return fallback;
  return static_cast<int>(v);
}

float XmlNode::attribute_float(std::string_view name, float fallback) const {
  pugi::xml_attribute a = find_attribute(node_, name);
  if (!a) return fallback;
  const char* s = a.value();
  char* end = nullptr;
  float v = std::strtof(s, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (end == s || *end != '\0') return fallback;
  return v;
}

XmlNode XmlNode::select(std::string_view element) const {
  if (!node_) return {};
  // A name comparison, never an XPath built from the name: names come from downloads.
  return XmlNode(node_.find_node(
      [&](const pugi::xml_node& n) { return n.type() == pugi::node_element && element == n.name(); }));
}

XmlNode XmlNode::child(std::string_view element) const {
  for (pugi::xml_node c : node_.children())
    if (c.type() == pugi::node_element && element == c.name()) return XmlNode(c);
  return {};
}

std::vector<XmlNode> XmlNode::children(std::string_view element) const {
  std::vector<XmlNode> out;
  // With an empty `element` the type test is the only filter: <a/>text<b/> yields a and b without
  // the text between them.
  for (pugi::xml_node c : node_.children())
    if (c.type() == pugi::node_element && (element.empty() || element == c.name())) out.emplace_back(c);
  return out;
}

XmlDocument XmlDocument::parse(std::string_view text, std::string source) {
  XmlDocument d;
  // A pugi::xml_document cannot be copied; sharing one lets XmlDocument be copied while existing
  // nodes keep pointing into the same tree.
  d.doc_ = std::make_shared<pugi::xml_document>();
  pugi::xml_parse_result r =
      d.doc_->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) {
    size_t off = static_cast<size_t>(r.offset < 0 ? 0 : r.offset);
    if (off > text.size()) off = text.size();
    int line = 1, column = 1;
    for (size_t i = 0; i < off; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw XmlError(source, line, column, off, r.description());
  }
  if (!d.doc_->document_element()) throw XmlError(source, 1, 1, 0, "no element in the document");
  return d;
}

XmlNode XmlDocument::root() const {
  return doc_ ? XmlNode(doc_->document_element()) : XmlNode();
}

XmlNode XmlDocument::select(std::string_view element) const {
  // Starts at the document node, not at root(), because XmlNode::select leaves out its starting
  // node and would miss the top element.
  return doc_ ? XmlNode(pugi::xml_node(*doc_)).select(element) : XmlNode();
}

}  // namespace kx
