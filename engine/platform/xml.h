// Reading XML documents (pugixml): parse text, find an element by name anywhere below a
// node, read attributes with defaults.
//
//   kx::XmlDocument doc = kx::XmlDocument::parse(text, "ads config");  // throws XmlError
//   kx::XmlNode ads = doc.select("AdSettings");
//   int delay = ads.attribute_int("AdDelay", 90);
//
// A node that was not found reads as empty: its lookups return their defaults and its
// selections find nothing, so a chain of selections needs no checks in between.
#pragma once
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace kx {

// Malformed XML: names the source, the line and column (from 1) and what was wrong.
struct XmlError : std::runtime_error {
  XmlError(const std::string& source, int line, int column, size_t offset, const std::string& what);
  std::string source;
  int line = 0, column = 0;
  size_t offset = 0;
  std::string description;
};

class XmlNode {
 public:
  XmlNode() = default;
  explicit XmlNode(pugi::xml_node n) : node_(n) {}

  bool valid() const { return static_cast<bool>(node_); }
  explicit operator bool() const { return valid(); }
  std::string name() const { return node_.name(); }
  // The text inside the element (its first text or CDATA child).
  std::string text() const { return node_.text().get(); }

  bool has_attribute(std::string_view name) const;
  std::string attribute(std::string_view name, std::string_view fallback = "") const;
  // The attribute read as a number; `fallback` when absent or not a whole number / number.
  int attribute_int(std::string_view name, int fallback = 0) const;
  float attribute_float(std::string_view name, float fallback = 0) const;

  // The first element named `element` anywhere below this node, in document order
  // (this node itself excluded); empty when there is none.
  XmlNode select(std::string_view element) const;
  // The first child element named `element` (directly below this node); empty when there
  // is none.
  XmlNode child(std::string_view element) const;
  // Child elements, all of them or those named `element`.
  std::vector<XmlNode> children(std::string_view element = {}) const;

 private:
  pugi::xml_node node_;
};

class XmlDocument {
 public:
  // Throws XmlError for malformed text; `source` names it in the message.
  static XmlDocument parse(std::string_view text, std::string source = "XML text");

  // The top element.
  XmlNode root() const;
  // The first element named `element` anywhere in the document, the top one included.
  XmlNode select(std::string_view element) const;

 private:
  std::shared_ptr<pugi::xml_document> doc_;
};

}  // namespace kx
