// XMLReader: the remote configuration. At its first frame it fetches the two documents of
// the configuration host (AdManager.AllCommonUrl and MenuAdUrl) over HTTP and copies their
// values into the ad placement manager and the notification controller; the per-category
// document also names the cross-promotion picture, which it fetches for the menu, and the
// common one the more-games pictures, fetched one after another.
//
// Common document, root "GameData", each element read directly under the root, in order:
//   PopUpLvls RateInLvls, ShareInLvls (int lists)   Coins RateCoins, ShareCoins (int)
//   AdType RotationType, RotationRewardType (int lists)   Desc RateDesc, ShareDesc (text)
//   Addelay lcaddelay, lfaddelay, prelfdelay, upldelay (float), Addelay (int)
//   shareLink urlFB (text)   AdIn pages (int list, at most six)
//   Notification onesignal (optional; push application id _ sender id)
//   moregames mgImgLink1..10, mgLinkto1..n (optional)
// Per-category document, root "games": the element named by the application identifier,
// else "common", with onesignal (own element only), mimg, linkto, MgLink, exitLink.
// Lists are decimal numbers joined by '_' (2_5_9), each a 32-bit whole number.
//
// Bad input never stops the game: a document that is missing, refused, too large (past
// kDocumentbytes), too slow (past kDocumenttimeout), not XML or with another root leaves
// every value as it was; a missing element or attribute, a list with a piece that is not a
// 32-bit whole number, an "AdIn" list longer than six, a number that does not parse or is
// not finite keeps that one value and the rest apply. Each is logged with the document's
// address, the element, the attribute and what was wrong. A picture that does not decode
// is skipped (its slot stays empty). Addresses from the documents are only fetched over
// http/https or opened through the platform's allow-list, never run.
//
// Choices where the reading rules leave things open:
// - An empty list attribute ("") is read as an empty list.
// - A picture address that starts with '/' is a path on the configuration host, so one
//   folder of documents and pictures serves from any host (korvantix serve-config).
// - Replacing either rotation list restarts both rotations (SetInitialAdIndex), so an index
//   never points past a list that became shorter.
// - The level-complete more-games strip is asked to build its list (with every slot) when
//   the chain of pictures ends, whether its last picture was fetched, failed or copied
//   from another slot, and also when fewer target links stop the chain early.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/platform/xml.h"

class XMLReader : public kx::Component {
 public:
  static constexpr size_t kDocumentbytes = 256 * 1024;
  static constexpr float kDocumenttimeout = 10;
  static constexpr size_t kPicturebytes = 4 * 1024 * 1024;
  static constexpr float kPicturetimeout = 15;
  // The most more-games pictures a common document names.
  static constexpr int kMoregames = 10;

  static inline kx::Handle<XMLReader> instance;

  // ---- working state ----
  kx::XmlNode MainNode, MainMenuAdNode, MoreGamesNode;
  int NextMGIndex = 0;
  std::string CommonSource, MenuAdSource;  // the documents' addresses, for messages

  void LoadAllCommonXML();
  void LoadMenuAdXML();
  void ReadAllCommonXmlData();
  void ReadMenuAdXmlData();
  void DownloadImg(std::string url, int Index);
  int IsFoundMGLink(int Index);
  // A picture address of the documents as fetched: "/x.png" on the configuration host.
  static std::string Resolve(const std::string& address);

  // Parsing the lists of the documents: "2_5_9" -> {2, 5, 9}; "" -> {}; nothing (and
  // `why` says which piece) when a piece is not a 32-bit whole number.
  static std::optional<std::vector<int>> Parseintlist(const std::string& text, std::string* why = nullptr);
  // A decimal float that parses whole and is finite.
  static std::optional<float> Parsefloat(const std::string& text);
  static std::optional<int> Parseint(const std::string& text);

  // A fetched document's text: parsed, then read as above (the fetch callbacks call these).
  void Commonloaded(const std::string& body);
  void Menuadloaded(const std::string& body);

  void on_create() override;
  void on_start() override;

 private:
  void Downloadmenupicture();
  // The fetching steps both documents share; `loaded` reads the body.
  void Fetchdocument(const std::string& url, const char* startlog, std::string& source,
                     void (XMLReader::*loaded)(const std::string&));
  void Afterslot(int Index);
  // Readers of one attribute of `node` (an element of the document at `source`): each
  // writes its target only when the value reads, and logs why not otherwise.
  bool Readintlist(const kx::XmlNode& node, const char* attribute, std::vector<int>& target);
  bool Readint(const kx::XmlNode& node, const char* attribute, int& target);
  bool Readfloat(const kx::XmlNode& node, const char* attribute, float& target);
  bool Readtext(const kx::XmlNode& node, const char* attribute, std::string& target);
  kx::XmlNode Element(const kx::XmlNode& root, const char* name, bool optional = false);
  void Skip(const kx::XmlNode& node, const char* attribute, const std::string& why);

  kx::XmlDocument common_, menuad_;
  std::string source_;  // the document being read
};
