// Reading XML: selection by element name, attributes with defaults, malformed input.
#include <gtest/gtest.h>

#include "engine/platform/xml.h"

namespace kx {
namespace {

// Tests the XML reader on one small config, parsed afresh by each test that uses it, and on a
// table of malformed texts. select() searches every depth in document order, while child() and
// children() look one level down. A lookup that finds nothing gives a node that tests false and
// reads as empty, so lookups can be chained without checks between them. Malformed text throws an
// XmlError instead.
const char* kConfig = R"(<?xml version="1.0"?>
<Config>
  <Ads AdDelay="90" Enabled="true">
    <Interstitial Network="first" Weight="0.75"/>
  </Ads>
  <Promo>
    <Item Name="one" Link="https://example.com/1"/>
    <Item Name="two" Link="https://example.com/2"/>
    <Deep><Deeper><Interstitial Network="second"/></Deeper></Deep>
  </Promo>
  <Message>GET MORE TIME NOW!</Message>
</Config>)";

TEST(Xml, SelectsTheFirstElementByNameAnywhereBelow) {
  XmlDocument doc = XmlDocument::parse(kConfig);
  EXPECT_EQ(doc.root().name(), "Config");
  // Selecting from the document can find the root itself, unlike selecting from a node.
  EXPECT_EQ(doc.select("Config").name(), "Config");
  EXPECT_EQ(doc.select("Interstitial").attribute("Network"), "first");  // document order
  XmlNode promo = doc.select("Promo");
  EXPECT_EQ(promo.select("Interstitial").attribute("Network"), "second");  // only below Promo
  EXPECT_EQ(promo.select("Item").attribute("Name"), "one");
  EXPECT_FALSE(promo.select("Promo"));  // the node itself is not below itself
  EXPECT_EQ(doc.select("Message").text(), "GET MORE TIME NOW!");
  auto items = promo.children("Item");
  // Stops the test before items[1] is read from a shorter list.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].attribute("Link"), "https://example.com/2");
  // The two Items and Deep; what lies inside Deep does not count.
  EXPECT_EQ(promo.children().size(), 3u);
}

TEST(Xml, ChildLooksOnlyDirectlyBelow) {
  XmlDocument doc = XmlDocument::parse(kConfig);
  XmlNode root = doc.root();
  EXPECT_EQ(root.child("Ads").attribute("AdDelay"), "90");
  EXPECT_FALSE(root.child("Interstitial"));  // it lies deeper, under Ads
  EXPECT_EQ(root.child("Promo").child("Item").attribute("Name"), "one");
  // The first lookup fails, and the second must still be callable on its empty result.
  EXPECT_FALSE(root.child("Nowhere").child("Item"));
}

TEST(Xml, AttributesFallBackToTheirDefaults) {
  XmlDocument doc = XmlDocument::parse(kConfig);
  XmlNode ads = doc.select("Ads");
  EXPECT_TRUE(ads.has_attribute("AdDelay"));
  EXPECT_FALSE(ads.has_attribute("adDelay"));  // names are exact
  EXPECT_EQ(ads.attribute_int("AdDelay", 5), 90);
  EXPECT_EQ(ads.attribute("Missing", "none"), "none");
  EXPECT_EQ(ads.attribute_int("Enabled", 7), 7);  // not a number
  EXPECT_EQ(ads.attribute_int("Missing", 3), 3);
  EXPECT_FLOAT_EQ(doc.select("Interstitial").attribute_float("Weight", 0), 0.75f);
  // "true" is no number, so the default comes back here as it does for attribute_int.
  EXPECT_FLOAT_EQ(ads.attribute_float("Enabled", 2.5f), 2.5f);
}

TEST(Xml, MissingNodesReadAsEmptyAllTheWayDown) {
  XmlDocument doc = XmlDocument::parse(kConfig);
  XmlNode none = doc.select("Nowhere").select("Still").select("Nothing");
  EXPECT_FALSE(none);
  EXPECT_EQ(none.attribute("AdDelay", "90"), "90");
  EXPECT_EQ(none.attribute_int("AdDelay", 90), 90);
  EXPECT_EQ(none.text(), "");
  EXPECT_TRUE(none.children().empty());
}

TEST(Xml, NamesAreMatchedNotEvaluated) {
  XmlDocument doc = XmlDocument::parse(kConfig);
  // Path syntax is taken as a literal name, and no element is called that.
  EXPECT_FALSE(doc.select("//Item"));
  EXPECT_FALSE(doc.select("*"));
  EXPECT_FALSE(doc.select("Item | Ads"));
}

struct BadCase {
  const char* text;
  int line, column;
};

TEST(Xml, MalformedInputNamesWhereItBroke) {
  const BadCase cases[] = {
      {"<Config>\n  <Ads>\n  </Config>", 3, 5},
      {"<Config attr=\"1></Config>", 1, 1},
      {"<Config>\n<A x=1/>\n</Config>", 2, 6},
      {"", 1, 1},
  };
  for (const BadCase& c : cases) {
    try {
      // The second argument names the source, and the error message must start with it.
      XmlDocument::parse(c.text, "remote config");
      // Reached only when parse() did not throw.
      ADD_FAILURE() << "parsed: " << c.text;
    } catch (const XmlError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("remote config: malformed XML at line"), std::string::npos) << what;
      EXPECT_EQ(e.line, c.line) << what;
      EXPECT_GE(e.column, 1) << what;
      EXPECT_FALSE(e.description.empty());
    }
  }
}

}  // namespace
}  // namespace kx
