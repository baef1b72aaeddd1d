#pragma once

// What the media module finds when it tries a file the streamer has just picked: whether it plays
// as the room would play it and, where it does not, why. Plain C++ only, as the rest of the
// module's interface.

#include <string>

enum class CMediaFault {
    NONE,       // it plays
    UNREADABLE, // the file cannot be opened for reading
    NOT_MEDIA,  // no format the module reads
    UNFINISHED, // an MP4 or MOV without its index: a recording that was cut off
    SOUND_ONLY, // sound, but no pictures
    COVER_ONLY, // its only picture is a cover (an attached picture), no moving pictures
    NO_VIDEO,   // neither pictures nor sound
    NO_DECODER, // pictures in a codec the module cannot decode
    NO_PICTURE, // pictures that do not decode (a damaged file)
    TOO_LARGE,  // frames larger than a player holds
    NOT_WAV,    // a sound in another container under a WAV name
    NO_SOUND,   // a WAV holding no sound that decodes
    NO_MODULE,  // the media module itself cannot be opened (detail: the loader's words)
    NO_ANSWER,  // the file was not read within the check's time (a stalled network share)
};

struct CMediaCheck {
    CMediaFault fault = CMediaFault::NONE;
    // FFmpeg's own words where it said why, or, for NOT_WAV and NOT_MEDIA, the short name of the
    // format the bytes really are ("mp3", "aac"), when FFmpeg recognises one.
    std::string detail;
    // A video's first frame, upright.
    int frameWidth = 0;
    int frameHeight = 0;
};
