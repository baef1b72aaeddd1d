#pragma once

#include "displays/content_picture_display.h"
#include "displays/layers.h"

// The teaching mode's section picture: sprite SPRITE_COURSE stretched into 416 x 312, by default at
// (9, 30) (keys edu_x, edu_y). The course panel owns it.
class CCourseDisplay : public CContentPictureDisplay {
public:
    static constexpr CContentPictureParams PARAMS = {"edu_cec", 416.0,   312.0, "edu_x",
                                                     "9",       "edu_y", "30"};

    CCourseDisplay() : CContentPictureDisplay(PARAMS) {}
};
