#pragma once

// FFmpeg's own words for an error code, kept with a media that cannot play so that it can say why.

extern "C" {
#include <libavutil/error.h>
}

#include <string>

inline std::string DescribeError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}
