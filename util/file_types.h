#pragma once

#include <string>

// File types by extension, compared without regard to the case of ASCII letters. The extension
// is the part after the last "." of the last path component; both "/" and "\" separate folders
// (paths come from this system and from settings written on Windows), so a dot in a folder name
// never makes an extension.

std::string GetFileExtension(const std::string& path);
// jpg, png, bmp, gif ("jpeg", "tif", "ico" are not).
bool IsImageFile(const std::string& path);
// mp4, avi, mkv.
bool IsVideoFile(const std::string& path);
// Every container the room's video players play, as a streamer's files are named: mp4, m4v,
// mov, avi, mkv, webm, ts, mts, m2ts, mpg, mpeg, vob, flv, wmv, asf, 3gp, ogv.
bool IsPlayableVideoFile(const std::string& path);
// gif; a GIF file is also an image file, so callers that treat animations apart test this first.
bool IsGifFile(const std::string& path);
