/*
 * Starts one track in start, then derives the mute flag afresh in each update, so no fight state
 * is kept here.
 */
#include "game/level/mscctr.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/reflection.h"
#include "game/level/ui_manager.h"

namespace game {

void mscctr::start() {
    source_ = get_component<AudioSource>();
    if (!source_) {
        log::warning("music: " + describe() + " has no AudioSource to play on");
        return;
    }
    if (a.empty()) {
        log::warning("music: " + describe() + " has no tracks");
        return;
    }
    // The index relies on range leaving out its upper bound: with 3 tracks it must give 0, 1 or 2.
    source_->clip = a[static_cast<size_t>(ff::random().range(0, static_cast<int>(a.size())))];
    source_->play();
}

void mscctr::update() {
    // Without a level controller this is false, so the music stays audible.
    if (source_) source_->mute = UiManager::instance && UiManager::instance->fight;
}

void mscctr::fields(FieldList<mscctr>& f) { f.field("a", &mscctr::a); }

}  // namespace game
