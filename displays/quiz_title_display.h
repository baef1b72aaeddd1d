#pragma once

#include "displays/content_picture_display.h"
#include "displays/layers.h"

// The quiz mode's question picture: sprite SPRITE_QUIZ_TITLE stretched into 416 x 234, by default
// at (9, 130) (keys subs_x, subs_y). The quiz panel owns it.
class CQuizTitleDisplay : public CContentPictureDisplay {
public:
    static constexpr CContentPictureParams PARAMS = {"sub_title", 416.0,    234.0, "subs_x",
                                                     "9",         "subs_y", "130"};

    CQuizTitleDisplay() : CContentPictureDisplay(PARAMS) {}
};
