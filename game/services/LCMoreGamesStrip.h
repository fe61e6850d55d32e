// LCMoreGamesStrip: the row of more-games pictures on the level-complete page. The
// configuration reader asks it to build its list once the pictures have been fetched
// (BuildList with the number of picture slots); AdManager shows it with the level-complete
// page and hides it at the next scene load. Each item shows the picture of its slot of
// AdManager.MgImgList (an item whose picture did not arrive stays hidden) and a tap opens
// the slot's target link of MgLinkToList through the platform's allow-list.
#pragma once
#include <vector>

#include "engine/core/component.h"

class LCMoreGamesStrip : public kx::Component {
 public:
  static inline kx::Handle<LCMoreGamesStrip> instance;

  // ---- scene values ----
  kx::Handle<kx::Object> Strip;         // the row, hidden until shown
  kx::Handle<kx::Object> Items;         // the parent of the items
  kx::Handle<kx::Object> ItemTemplate;  // one item (an Image with a Button), switched off

  // ---- working state ----
  bool IsListBuilt = false;
  std::vector<kx::Handle<kx::Object>> Builtitems;

  void BuildList(int count);
  void Show();
  void Hide();
  void ItemClick(int index);

  void on_create() override;

 private:
  void Refresh();
};
