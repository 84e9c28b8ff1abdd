#pragma once
// KVXAgeAppropriate: the age-appropriateness notice (适龄提示): the age group the
// game suits, what kind of game it is and why it suits that age. Made and
// opened by the notice host (KVXTools); fitted once when made (KVXPanel), then
// its text area keeps the config's margins.

#include "ads/notices/kvx_panel.h"

namespace ads {

class KVXAgeAppropriate : public KVXPanel {
public:
    void awake() override;
    static void fields(ff::FieldList<KVXAgeAppropriate>& f);  // defined in the .cpp
};

}  // namespace ads
