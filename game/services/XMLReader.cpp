/*
 * Fetches two configuration documents and writes their values into the manager one attribute at a
 * time, so a bad value costs only itself. Both take the same path: Fetchdocument starts the
 * request, a callback parses the body and checks the root element, and a reading method sets
 * source_ and then calls the small readers. Pictures follow, one for the menu and a chain for the
 * more-games slots, in which DownloadImg and Afterslot call each other until the links run out.
 * The picture callbacks look the manager up again, since it may have gone while a request ran.
 */
#include "game/services/XMLReader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/http.h"
#include "engine/platform/picture.h"
#include "engine/platform/platform.h"
#include "engine/services/web_view.h"
#include "engine/store/store.h"
#include "engine/ui/sprite.h"
#include "game/services/AdManager.h"
#include "game/services/LCMoreGamesStrip.h"
#include "game/services/MenuAdPage.h"
#include "game/services/NotificationController.h"
#include "game/services/Serviceshelpers.h"
#include "game/services/WelcomeGiftPage.h"

namespace {

// Empty pieces are kept: "2__5" gives "2", "" and "5", and an empty text gives one empty piece.
// Parseint refuses those, so a doubled or trailing '_' makes the whole list fail.
std::vector<std::string> Splittext(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = text.find('_', start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

}  // namespace

// ---- parsing -------------------------------------------------------------------------------

std::optional<int> XMLReader::Parseint(const std::string& text) {
  // The longest 32-bit number, "-2147483648", has 11 characters, so a text longer than 12 is
  // refused without being converted.
  if (text.empty() || text.size() > 12) return std::nullopt;
  const char* s = text.c_str();
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an error left by an earlier call
  // would be taken for this number's.
  errno = 0;
  long long v = std::strtoll(s, &end, 10);
  // Whole text only: no blanks, no fraction, no second number.
  if (end == s || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return std::nullopt;
  // strtoll skips leading blanks, so " 5" gets past the test above and has to be refused here.
  if (text[0] == ' ' || text[0] == '\t' || text[0] == '\n') return std::nullopt;
  return static_cast<int>(v);
}

std::optional<float> XMLReader::Parsefloat(const std::string& text) {
  if (text.empty() || text[0] == ' ' || text[0] == '\t' || text[0] == '\n') return std::nullopt;
  const char* s = text.c_str();
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(s, &end);
  // strtof accepts "inf" and "nan", which isfinite turns down; a number too large for a float,
  // such as "1e50", sets ERANGE.
  if (end == s || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::vector<int>> XMLReader::Parseintlist(const std::string& text, std::string* why) {
  std::vector<int> out;
  // Has to come before the split, which would turn an empty text into one empty piece and so into
  // a failure.
  if (text.empty()) return out;
  std::vector<std::string> pieces = Splittext(text);
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::optional<int> v = Parseint(pieces[i]);
    // One bad piece drops the whole list, not just itself. Pieces are counted from 1 in the
    // message: "2_x_9" reports piece 2 ("x").
    if (!v) {
      if (why)
        *why = "piece " + std::to_string(i + 1) + " (\"" + pieces[i] + "\") is not a 32-bit whole number";
      return std::nullopt;
    }
    out.push_back(*v);
  }
  return out;
}

std::string XMLReader::Resolve(const std::string& address) {
  if (address.empty() || address[0] != '/') return address;
  return AdManager::Confighost() + address;
}

// ---- reading one value ---------------------------------------------------------------------

void XMLReader::Skip(const kx::XmlNode& node, const char* attribute, const std::string& why) {
  kx::log_warning(source_ + ": <" + node.name() + "> " + attribute + ": " + why + "; it keeps its value");
}

// A missing element comes back as an invalid node, which Readtext turns down without a message.
// The one warning here therefore stands for all the attributes below it, and callers can pass the
// result on untested. An optional element may be absent without a warning.
kx::XmlNode XMLReader::Element(const kx::XmlNode& root, const char* name, bool optional) {
  kx::XmlNode n = root.child(name);
  if (!n && !optional)
    kx::log_warning(source_ + ": no <" + std::string(name) + "> under <" + root.name() +
                    ">; its values keep theirs");
  return n;
}

bool XMLReader::Readtext(const kx::XmlNode& node, const char* attribute, std::string& target) {
  if (!node) return false;
  if (!node.has_attribute(attribute)) {
    Skip(node, attribute, "missing");
    return false;
  }
  target = node.attribute(attribute);
  return true;
}

bool XMLReader::Readint(const kx::XmlNode& node, const char* attribute, int& target) {
  // The text goes into a local first, so a number that does not parse leaves the target alone.
  // Readfloat and Readintlist work the same way.
  std::string text;
  if (!Readtext(node, attribute, text)) return false;
  std::optional<int> v = Parseint(text);
  if (!v) {
    Skip(node, attribute, "\"" + text + "\" is not a 32-bit whole number");
    return false;
  }
  target = *v;
  return true;
}

bool XMLReader::Readfloat(const kx::XmlNode& node, const char* attribute, float& target) {
  std::string text;
  if (!Readtext(node, attribute, text)) return false;
  std::optional<float> v = Parsefloat(text);
  if (!v) {
    Skip(node, attribute, "\"" + text + "\" is not a decimal number");
    return false;
  }
  target = *v;
  return true;
}

bool XMLReader::Readintlist(const kx::XmlNode& node, const char* attribute, std::vector<int>& target) {
  std::string text;
  if (!Readtext(node, attribute, text)) return false;
  std::string why;
  std::optional<std::vector<int>> v = Parseintlist(text, &why);
  if (!v) {
    Skip(node, attribute, "\"" + text + "\": " + why);
    return false;
  }
  target = std::move(*v);
  return true;
}

// ---- fetching ------------------------------------------------------------------------------

void XMLReader::on_create() {
  // The result is not needed: a copy has already been switched off, and there is no page to hide.
  Serviceshelpers::Claiminstance(instance, *this);
}

// The two requests run side by side and may finish in either order, so reading one document must
// not depend on values from the other.
void XMLReader::on_start() {
  LoadAllCommonXML();
  LoadMenuAdXML();
}

void XMLReader::Fetchdocument(const std::string& url, const char* startlog, std::string& source,
                              void (XMLReader::*loaded)(const std::string&)) {
  AdManager* ad = AdManager::instance.get();
  if (!ad) return;
  if (!ad->isWifi_OR_Data_Availble()) {
    kx::log_info("No Internet Connection to get XML data");
    return;
  }
  if (url.empty()) {
    kx::log_info("XMLReader: no configuration host is set (setting config_host); the built-in values stay");
    return;
  }
  kx::log_info(startlog);
  // Set only when a request really starts. The loaded callbacks use it to name the document in
  // their messages.
  source = url;
  // The callback tests this handle, so a response that arrives after the reader is gone is
  // dropped.
  kx::Handle<XMLReader> self(this);
  kx::http_get(url,
               [self, loaded](const kx::HttpResponse& r) {
                 if (!self) return;
                 if (!r.ok) {
                   kx::log_info("---------- error DoSomething");
                   kx::log_warning("XMLReader: " + r.error + "; the built-in values stay");
                   return;
                 }
                 (self.get()->*loaded)(r.body);
               },
               {.timeout = kDocumenttimeout, .max_bytes = kDocumentbytes, .owner = &object()});
}

void XMLReader::LoadAllCommonXML() {
  AdManager* ad = AdManager::instance.get();
  Fetchdocument(ad ? ad->AllCommonUrl : "", "------------------------XML Reader Start", CommonSource,
                &XMLReader::Commonloaded);
}

void XMLReader::LoadMenuAdXML() {
  AdManager* ad = AdManager::instance.get();
  Fetchdocument(ad ? ad->MenuAdUrl : "", "------------------------MenuAdXML Reader Start", MenuAdSource,
                &XMLReader::Menuadloaded);
}

void XMLReader::Commonloaded(const std::string& body) {
  try {
    common_ = kx::XmlDocument::parse(body, CommonSource);
  } catch (const kx::XmlError& e) {
    kx::log_warning(std::string("----------------Error loading :\n") + e.what());
    return;
  }
  kx::log_info("------------------------ loaded");
  MainNode = common_.root();
  if (MainNode.name() != "GameData") {
    kx::log_warning(CommonSource + ": the top element is <" + MainNode.name() +
                    ">, not <GameData>; the built-in values stay");
    // ReadAllCommonXmlData can also be called on its own; with the node cleared it does nothing
    // instead of reading a document of the wrong kind.
    MainNode = {};
    return;
  }
  ReadAllCommonXmlData();
}

// initPushLocally has to wait until this document has had its chance to hand over push ids. The
// two failing exits therefore call it themselves, while an accepted document leaves it to the end
// of ReadMenuAdXmlData.
void XMLReader::Menuadloaded(const std::string& body) {
  try {
    menuad_ = kx::XmlDocument::parse(body, MenuAdSource);
  } catch (const kx::XmlError& e) {
    kx::log_warning(std::string("----------------Error loading :\n") + e.what());
    if (NotificationController* nc = NotificationController::instance.get()) nc->initPushLocally();
    return;
  }
  kx::log_info("------------------------ loaded");
  MainMenuAdNode = menuad_.root();
  if (MainMenuAdNode.name() != "games") {
    kx::log_warning(MenuAdSource + ": the top element is <" + MainMenuAdNode.name() +
                    ">, not <games>; the built-in values stay");
    MainMenuAdNode = {};
    if (NotificationController* nc = NotificationController::instance.get()) nc->initPushLocally();
    return;
  }
  ReadMenuAdXmlData();
}

// ---- the common document -------------------------------------------------------------------

void XMLReader::ReadAllCommonXmlData() {
  AdManager* ad = AdManager::instance.get();
  if (!ad || !MainNode) return;
  // Both documents share source_, so it must be set before the first reader runs, or the warnings
  // would name the wrong address.
  source_ = CommonSource;
  const kx::XmlNode& root = MainNode;

  kx::XmlNode popups = Element(root, "PopUpLvls");
  Readintlist(popups, "RateInLvls", ad->RatingPopInLevels);
  Readintlist(popups, "ShareInLvls", ad->SharingPopInLevels);

  kx::XmlNode coins = Element(root, "Coins");
  Readint(coins, "RateCoins", ad->RateCoins);
  Readint(coins, "ShareCoins", ad->ShareCoins);

  kx::XmlNode adtype = Element(root, "AdType");
  // Both results are stored before they are tested. Joining the two calls directly with || would
  // skip the second list whenever the first one was read.
  bool rotation = Readintlist(adtype, "RotationType", ad->RotationAdsList);
  bool video = Readintlist(adtype, "RotationRewardType", ad->RotationVideoAdsList);
  if (rotation || video) ad->SetInitialAdIndex();

  kx::XmlNode desc = Element(root, "Desc");
  Readtext(desc, "RateDesc", ad->RateDesc);
  Readtext(desc, "ShareDesc", ad->ShareDesc);

  kx::XmlNode delays = Element(root, "Addelay");
  Readfloat(delays, "lcaddelay", ad->LcAdDelay);
  Readfloat(delays, "lfaddelay", ad->LfAdDelay);
  Readfloat(delays, "prelfdelay", ad->PreLfAdDelay);
  // One attribute feeds two delays, so it is read into a local and both change together or not at
  // all.
  float upl = 0;
  if (Readfloat(delays, "upldelay", upl)) {
    ad->LsAdDelay = upl;
    ad->UpgradeAdDelay = upl;
  }
  // Puts the last ad one full delay before time 0: an AdDelay of 30 gives -30, so the new delay
  // counts as already served at time 0.
  if (Readint(delays, "Addelay", ad->AdDelay)) ad->LastAdShownTime = static_cast<float>(-ad->AdDelay);

  kx::XmlNode share = Element(root, "shareLink");
  Readtext(share, "urlFB", ad->ShareUrl);

  kx::XmlNode adin = Element(root, "AdIn");
  // A list can parse and still be too long, so it is checked in a local before AdInPages is
  // touched.
  std::vector<int> pages;
  if (Readintlist(adin, "pages", pages)) {
    if (pages.size() > ad->AdInPages.size()) {
      Skip(adin, "pages",
           std::to_string(pages.size()) + " entries, more than the " + std::to_string(ad->AdInPages.size()) +
               " pages");
    } else {
      // A shorter list changes only the leading entries: "1_0" sets entries 0 and 1 and leaves the
      // others as they were.
      for (size_t i = 0; i < pages.size(); ++i) ad->AdInPages[i] = pages[i];
    }
  }

  if (kx::XmlNode note = Element(root, "Notification", true)) {
    std::string ids;
    if (Readtext(note, "onesignal", ids))
      if (NotificationController* nc = NotificationController::instance.get()) nc->Setpushids(ids);
  }

  MoreGamesNode = Element(root, "moregames", true);
  if (MoreGamesNode) {
    for (int i = 1; i <= kMoregames; ++i) {
      std::string name = "mgImgLink" + std::to_string(i);
      if (MoreGamesNode.has_attribute(name)) ad->MgImgLinkList.push_back(MoreGamesNode.attribute(name));
    }
    // The number of picture links limits the search: with four in the list, only mgLinkto1 to
    // mgLinkto4 are looked for.
    for (size_t i = 1; i <= ad->MgImgLinkList.size(); ++i) {
      std::string name = "mgLinkto" + std::to_string(i);
      if (MoreGamesNode.has_attribute(name)) ad->MgLinkToList.push_back(MoreGamesNode.attribute(name));
    }
    // The empty slots must exist before the first download, because DownloadImg and its callback
    // ignore an index outside MgImgList.
    ad->MgImgList.assign(ad->MgImgLinkList.size(), nullptr);
    // Starts only the first picture; Afterslot starts the next one when a slot is done.
    if (!ad->MgImgLinkList.empty()) DownloadImg(ad->MgImgLinkList[0], 0);
  }
}

// ---- the per-category document -------------------------------------------------------------

void XMLReader::ReadMenuAdXmlData() {
  AdManager* ad = AdManager::instance.get();
  if (!ad || !MainMenuAdNode) return;
  source_ = MenuAdSource;
  NotificationController* nc = NotificationController::instance.get();
  kx::XmlNode game = MainMenuAdNode.child(kx::application_id());
  if (game) {
    kx::log_info("---------- found");
    if (game.has_attribute("onesignal") && nc) nc->Setpushids(game.attribute("onesignal"));
  } else {
    kx::log_info("not found");
    game = Element(MainMenuAdNode, "common");
  }
  if (game) {
    Readtext(game, "mimg", ad->MenuAdImgLink);
    Readtext(game, "linkto", ad->MenuAdLinkTo);
    Readtext(game, "MgLink", ad->MgLink);
    Readtext(game, "exitLink", ad->ExitLink);
    // Runs even when the document has no exitLink, and then preloads the link the manager already
    // holds.
    if (kx::WebView* web = kx::system<kx::WebView>()) web->preload_exit(ad->ExitLink);
    if (!ad->MenuAdImgLink.empty()) Downloadmenupicture();
  }
  if (nc) nc->initPushLocally();
}

void XMLReader::Downloadmenupicture() {
  AdManager* ad = AdManager::instance.get();
  kx::Handle<XMLReader> self(this);
  kx::http_get(Resolve(ad->MenuAdImgLink),
               [self](const kx::HttpResponse& r) {
                 AdManager* ad = AdManager::instance.get();
                 if (!self || !ad) return;
                 // Starts as the request's error and is passed to picture_size for the reason when
                 // the bytes do not decode, so one message serves both failures.
                 std::string why = r.error;
                 std::optional<kx::Vec2> size;
                 if (r.ok) size = kx::picture_size(r.bytes(), &why);
                 if (!size) {
                   kx::log_info("menuAd not loaded=" + why);
                   kx::log_warning("XMLReader: the menu picture " + r.url + " is skipped: " + why);
                   return;
                 }
                 kx::log_info(std::string("---------- OpenMenuScene from XML Reader is Menuloaded=") +
                              (ad->IsMenuLoaded ? "True" : "False"));
                 ad->menuAdImg = kx::Sprite::add("MenuAd", *size,
                                                 std::vector<unsigned char>(r.body.begin(), r.body.end()));
                 if (MenuAdPage* page = MenuAdPage::instance.get()) page->SetMenuAdTexture();
                 WelcomeGiftPage* gift = WelcomeGiftPage::instance.get();
                 bool gift_showing = gift && gift->Isshowing();
                 // The menu is opened from here only when the gift page is not showing and
                 // "IsGotWelcomeGift" is stored as "true"; a missing key counts as "false". A
                 // player still at the gift gets to the menu through WelcomeGiftPage::Close
                 // instead.
                 if (!gift_showing && kx::prefs().get_string("IsGotWelcomeGift", "false") == "true")
                   ad->start_routine(ad->OpenMenuScene(0, true), "OpenMenuScene");
               },
               {.timeout = kPicturetimeout, .max_bytes = kPicturebytes, .owner = &object()});
}

// ---- more-games pictures -------------------------------------------------------------------

int XMLReader::IsFoundMGLink(int Index) {
  // Finds another slot that has the same address and already holds a picture, else gives -1. For
  // the links A, B, A, slot 2 finds slot 0 once that is loaded. A match whose slot is empty does
  // not count, so an address that failed earlier is fetched again.
  AdManager* ad = AdManager::instance.get();
  if (!ad || Index < 0 || Index >= static_cast<int>(ad->MgImgLinkList.size())) return -1;
  const std::string& address = ad->MgImgLinkList[static_cast<size_t>(Index)];
  for (size_t j = 0; j < ad->MgImgLinkList.size(); ++j) {
    if (static_cast<int>(j) == Index) continue;
    if (ad->MgImgLinkList[j] == address && j < ad->MgImgList.size() && ad->MgImgList[j])
      return static_cast<int>(j);
  }
  return -1;
}

void XMLReader::DownloadImg(std::string url, int Index) {
  AdManager* ad = AdManager::instance.get();
  if (!ad || Index < 0 || Index >= static_cast<int>(ad->MgImgList.size())) return;
  NextMGIndex = Index + 1;
  int same = IsFoundMGLink(Index);
  // Uses the loaded picture again instead of fetching it twice. No callback will follow, so
  // Afterslot has to be called here or the chain would stop.
  if (same >= 0) {
    ad->MgImgList[static_cast<size_t>(Index)] = ad->MgImgList[static_cast<size_t>(same)];
    Afterslot(Index);
    return;
  }
  kx::Handle<XMLReader> self(this);
  kx::http_get(Resolve(url),
               [self, Index](const kx::HttpResponse& r) {
                 AdManager* ad = AdManager::instance.get();
                 // The index is checked again because the list may have changed size while the
                 // request ran.
                 if (!self || !ad || Index >= static_cast<int>(ad->MgImgList.size())) return;
                 std::string why = r.error;
                 std::optional<kx::Vec2> size;
                 if (r.ok) size = kx::picture_size(r.bytes(), &why);
                 if (size)
                   ad->MgImgList[static_cast<size_t>(Index)] =
                       kx::Sprite::add("MoreGames" + std::to_string(Index), *size,
                                       std::vector<unsigned char>(r.body.begin(), r.body.end()));
                 else
                   kx::log_warning("XMLReader: more-games picture " + std::to_string(Index + 1) + " (" +
                                   r.url + ") is skipped: " + why);
                 // Reached after a failure as well, so one bad picture leaves its slot empty
                 // without holding up those behind it.
                 self->Afterslot(Index);
               },
               {.timeout = kPicturetimeout, .max_bytes = kPicturebytes, .owner = &object()});
}

void XMLReader::Afterslot(int Index) {
  AdManager* ad = AdManager::instance.get();
  if (!ad) return;
  // The next slot needs both a picture link and a target link. With five picture links and three
  // target links, slots 0 to 2 are fetched, slots 3 and 4 stay empty, and the strip is still built
  // with five.
  int next = Index + 1;
  bool more =
      next < static_cast<int>(ad->MgLinkToList.size()) && next < static_cast<int>(ad->MgImgLinkList.size());
  if (more) DownloadImg(ad->MgImgLinkList[static_cast<size_t>(next)], next);
  LCMoreGamesStrip* strip = LCMoreGamesStrip::instance.get();
  // When slots are copied, the call above may run the rest of the chain before it returns. `more`
  // is still true in this outer call, so only the call for the last slot builds the list.
  if (strip && !strip->IsListBuilt && !more) strip->BuildList(static_cast<int>(ad->MgImgList.size()));
}

KX_COMPONENT(XMLReader) {
  t.static_field("instance", &XMLReader::instance);
  t.field("NextMGIndex", &XMLReader::NextMGIndex);
  t.field("CommonSource", &XMLReader::CommonSource);
  t.field("MenuAdSource", &XMLReader::MenuAdSource);
  // The nodes are shown only as a yes or no: true while the document parsed last had the expected
  // root.
  t.property("HasMainNode", [](const XMLReader& r) { return r.MainNode.valid(); });
  t.property("HasMainMenuAdNode", [](const XMLReader& r) { return r.MainMenuAdNode.valid(); });
  t.op("LoadAllCommonXML", &XMLReader::LoadAllCommonXML);
  t.op("LoadMenuAdXML", &XMLReader::LoadMenuAdXML);
  t.op("ReadAllCommonXmlData", &XMLReader::ReadAllCommonXmlData);
  t.op("ReadMenuAdXmlData", &XMLReader::ReadMenuAdXmlData);
  t.op("DownloadImg", &XMLReader::DownloadImg);
  t.op("IsFoundMGLink", &XMLReader::IsFoundMGLink);
}
