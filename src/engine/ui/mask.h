#pragma once
// Mask: a masked view. Everything below the object is drawn only inside the
// object's rect (a scissor rect; nested masks intersect) and takes pointer
// presses only there. The object's own graphic is drawn unless
// `show_mask_graphic` is off.

#include "engine/core/component.h"

namespace ff {

template <class T> class FieldList;

class Mask : public Component {
public:
    bool show_mask_graphic = true;

    static void fields(FieldList<Mask>& f);
};

}  // namespace ff
