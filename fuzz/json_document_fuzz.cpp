// The input is a JSON document as it comes from live.db or the update server.
#include "util/json_document.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Keys the program reads, path keys with odd pieces, and indexes of an array root. Array indexes
// stay small: a keyed read on an array root inserts up to the index it names.
constexpr std::string_view KEYS[] = {
    "name",        "ver",
    "size",        "day",
    "secs",        "imgs",
    "0",           "1",
    " 2x",         "-1",
    "//",          "//.",
    "//secs.[0]",  "//imgs.[1].price",
    "//a.b.[2].c", "//[0].[0]",
    "//x.[-1]",    "//x.[99999999999]",
    "//x.[",       "//b[2]",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CJsonDocument document;
    if (document.Parse(text)) {
        // What the program stores must read back as the same document.
        const std::string bytes = document.ToBytes();
        CJsonDocument again;
        if (!again.Parse(bytes) || again.ToBytes() != bytes)
            std::abort();
    }
    for (const std::string_view key : KEYS) {
        document.HasKey(key);
        document.GetArrayTexts(key);
        document.GetInt(key);
        document.GetInt64(key);
        document.GetText(key);
    }
    document.SetText("//secs.[0].file", "a").SetInt("//imgs.[0].price", 1).SetInt64("day", 2);
    document.ToText();

    CJsonArrayDocument array;
    array.AppendParsed(text).AppendParsed(document.ToBytes());
    array.GetArrayTexts("0");
    array.ToBytes();
    return 0;
}
