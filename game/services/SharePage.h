// SharePage: the share prompt (AdManager.ShowSharePopUp, after a level listed in
// SharingPopInLevels). Sharing stores "IsFBShared", hands AdManager.ShareUrl to the share
// bridge and pays AdManager.ShareCoins 2 s later. The close button pops in after 2.5 s.
// The page hides itself when created.
#pragma once
#include "engine/core/component.h"
#include "engine/ui/text.h"

class SharePage : public kx::Component {
 public:
  static constexpr float kClosepopseconds = 0.5f;
  static constexpr float kClosepopdelay = 2.5f;
  static inline kx::Handle<SharePage> instance;

  kx::Handle<kx::Object> PopUp;
  kx::Handle<kx::Object> CloseBtn;
  kx::Handle<kx::Text> Desc;

  void Open();
  void ShareClick();
  void Close();

  void on_create() override;
};
