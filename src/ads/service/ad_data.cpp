/*
 * Builds the field tables of the base ad record and its four store subtypes from one template, so
 * a field added to declare() reaches all five.
 */
#include "ads/service/ad_data.h"

#include "engine/data/reflection.h"

namespace ads {

namespace {

// AdData's fields, the same for each store subtype.
template <class T> void declare(ff::FieldList<T>& f) {
    // The member pointers belong to AdData, which each subtype inherits, so subtypes need no
    // entries of their own.
    f.field("channel", &AdData::channel)
        .field("adType", &AdData::adType)
        .field("openId", &AdData::openId)
        .field("param", &AdData::param)
        .field("limit", &AdData::limit)
        .field("style", &AdData::style)
        .field("adId", &AdData::adId)
        .field("testAdId", &AdData::testAdId);
}

}  // namespace

void AdData::fields(ff::FieldList<AdData>& f) { declare(f); }
void OPPOData::fields(ff::FieldList<OPPOData>& f) { declare(f); }
void VIVOData::fields(ff::FieldList<VIVOData>& f) { declare(f); }
void XMData::fields(ff::FieldList<XMData>& f) { declare(f); }
void HWData::fields(ff::FieldList<HWData>& f) { declare(f); }

}  // namespace ads
