#include "platform/media/decode_scale.h"

#include <dlfcn.h>

#include <atomic>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Full HD: more than the largest window a player has, and what the UI thread converts to the
// size shown in a few milliseconds.
constexpr long long FLOOR_DECODE_PIXELS = 1920LL * 1080;

std::atomic<bool> g_scaling{false};

using CCodecOpen = int (*)(AVCodecContext*, const AVCodec*, AVDictionary**);

CCodecOpen FindLibraryCodecOpen() {
    static const auto open = reinterpret_cast<CCodecOpen>(dlsym(RTLD_NEXT, "avcodec_open2"));
    return open;
}

// Only codecs whose pictures stand alone: one that predicts a picture from earlier ones would
// drift when decoding at a smaller size. A hardware decoder does not scale.
bool CanScaleWhileDecoding(const AVCodecContext& context, const AVCodec& codec) {
    if (!av_codec_is_decoder(&codec) || codec.max_lowres <= 0 || context.hw_device_ctx != nullptr)
        return false;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec.id);
    return descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) != 0;
}

} // namespace

int ChooseDecodeHalvings(int width, int height, int maxHalvings) {
    int halvings = 0;
    while (halvings < maxHalvings && width > 0 && height > 0) {
        const long long halfWidth = width >> (halvings + 1);
        const long long halfHeight = height >> (halvings + 1);
        if (halfWidth * halfHeight < FLOOR_DECODE_PIXELS)
            break;
        ++halvings;
    }
    return halvings;
}

void EnableDecodeScaling() {
    g_scaling.store(true, std::memory_order_relaxed);
}

// Qt Multimedia opens its decoders itself and takes no codec options from us, so the opening
// passes through here on its way to libavcodec: the program exports this definition (see the
// platform's CMakeLists.txt), and the dynamic linker binds Qt's plugin to it before the library.
extern "C" int avcodec_open2(AVCodecContext* context, const AVCodec* codec,
                             AVDictionary** options) {
    const CCodecOpen open = FindLibraryCodecOpen();
    if (open == nullptr)
        return AVERROR(ENOSYS);
    const AVCodec* decoder = codec != nullptr ? codec : (context ? context->codec : nullptr);
    if (g_scaling.load(std::memory_order_relaxed) && context != nullptr && decoder != nullptr &&
        context->lowres == 0 && CanScaleWhileDecoding(*context, *decoder))
        context->lowres =
            ChooseDecodeHalvings(context->width, context->height, decoder->max_lowres);
    return open(context, codec, options);
}
