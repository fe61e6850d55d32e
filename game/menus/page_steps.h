// page_steps: the small steps every page of the menu scene repeats, and the calls into the
// ad placement manager.
//
// Scene references may be left empty in a scene description; each step skips a missing
// one, so a page with a part missing still changes pages.
//
// The ad placement manager (AdManager.instance, of the services layer) is reached by name:
// until that component exists in the build and in the running scenes, every call here
// does nothing, as the pages' rules ask.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/value.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace page_steps {

inline void set_text(const kx::Handle<kx::Text>& t, std::string s) {
  if (t) t->text = std::move(s);
}
inline void set_trigger(const kx::Handle<kx::Animator>& a, std::string_view trigger) {
  if (a) a->set_trigger(trigger);
}
inline void set_mute(const kx::Handle<kx::AudioSource>& s, bool mute) {
  if (s) s->mute = mute;
}

// AdManager.RunActions(page, level, score), when the ad placement manager exists. `page`
// is a member name of AdManager.PageType ("Menu", "LvlSelection", "Upgrade", ...).
void run_actions(std::string_view page, int level, int score);
// Calls an operation without arguments of AdManager.instance, when it exists.
void call_ads(std::string_view op);

}  // namespace page_steps
