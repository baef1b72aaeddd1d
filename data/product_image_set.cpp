#include "data/product_image_set.h"

CJsonDocument BuildProductImageSet(const CProductSlotPaths& paths) {
    CJsonDocument set;
    for (std::size_t slot = 0; slot < paths.size(); ++slot)
        set.SetText(PRODUCT_SLOT_NAMES[slot], paths[slot]);
    return set;
}

CProductSlotPaths ReadProductImageSet(const CJsonDocument& set) {
    CProductSlotPaths paths;
    // An array root would turn every slot name into element 0, so only an object is read.
    if (!set.IsObject())
        return paths;
    // Reading inserts missing members; the caller's set stays as it was.
    CJsonDocument copy = set;
    for (std::size_t slot = 0; slot < paths.size(); ++slot)
        paths[slot] = copy.GetText(PRODUCT_SLOT_NAMES[slot]);
    return paths;
}
