/*
 * Turns a label into a price once at start, then polls a flag each frame and swaps the site for
 * the object it builds when that flag is set.
 */
#include "game/economy/instantbox.h"

#include "engine/core/world.h"
#include "engine/data/reflection.h"

#include <charconv>

namespace game {

std::optional<int> parse_price(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts a leading minus but no plus, so the plus goes first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first foreign character: for "12a" `end` points at the 'a', so the
    // text is refused.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void instantbox::start() {
    if (numbertag) numbercointag = parse_price(numbertag->text).value_or(0);
}

void instantbox::update() {
    if (!instantobject) return;
    instantobject = false;
    if (gm) {
        gm->set_active(true);
        // Must come before the destroy below, which would take a child along.
        gm->transform().set_parent(nullptr);  // keeps its place in the world
    }
    world().destroy(game_object());
}

void instantbox::fields(FieldList<instantbox>& f) {
    f.field("numbertag", &instantbox::numbertag)
        .field("numbercointag", &instantbox::numbercointag)
        .field("tagbug", &instantbox::tagbug)
        .field("instantobject", &instantbox::instantobject)
        .field("gm", &instantbox::gm);
}

}  // namespace game
