#pragma once

#include "platform/media/module_api/media_module_api.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// How the audio output takes each sample.
enum class ESampleType { UINT8, INT16, INT32, FLOAT };

// The audio output's format: interleaved samples of one type, at one rate.
struct CSoundFormat {
    int sampleRate = 48000;
    int channels = 2;
    ESampleType sampleType = ESampleType::INT16;
};

// The longest sound kept, in seconds. A few bytes can claim hours (a rate of 1 Hz, a codec that
// expands), and every decoded second is held in memory while it plays; an emoticon's sound lasts
// seconds, so anything past two minutes is cut.
constexpr int LIMIT_SOUND_SECONDS = 120;

// Decodes a WAV file held in memory, whatever codec it carries (PCM of any width, float,
// ADPCM, G.711, MP3), into interleaved samples of the target format, at most
// LIMIT_SOUND_SECONDS long. Bytes that are no WAV or hold no decodable sound give nothing; a file
// cut short gives what it holds. Reads only the bytes given and writes no file.
PLUMVANE_MEDIA_EXPORT std::vector<std::uint8_t>
DecodeSound(const std::uint8_t* data, std::size_t size, const CSoundFormat& target);

// Whether DecodeSound gives any sound for these bytes, told from their first samples: as cheap
// for a two-minute sound as for a click.
PLUMVANE_MEDIA_EXPORT bool HoldsSound(const std::uint8_t* data, std::size_t size,
                                      const CSoundFormat& target);
