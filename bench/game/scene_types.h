#pragma once
// The scene-file types of the whole program (engine, renderer, ad module,
// game), registered once per benchmark process, with the template copier
// installed: what a benchmark needs before it loads the real scene.

#include "ads/service/ads_types.h"
#include "engine/app/runner.h"
#include "engine/data/scene_file.h"
#include "engine/render/render_types.h"
#include "game/game_types.h"

inline void register_scene_types_once() {
    static const bool once = [] {
        ff::register_engine_types();
        ff::register_render_types();
        ads::register_ads_types();
        game::register_game_types();
        ff::install_object_copier();
        return true;
    }();
    (void)once;
}
