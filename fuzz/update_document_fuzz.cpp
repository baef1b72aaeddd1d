// The input is the body of an answer from the update server.
#include "config/constants.h"
#include "update/update_key.h"
#include "update/update_texts.h"
#include "util/json_document.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CJsonDocument document;
    if (!document.Parse(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    // Read as the new-version form and its download panel read a fetched document.
    document.GetInt("ver");
    const std::string url = document.GetText("url");
    const std::string body = document.GetText("body");
    document.GetText("md5");
    const std::int64_t bytes = document.GetInt64("size");
    const std::string day = document.GetText("day");
    const std::string verns = document.GetText("verns");
    FillTemplate(g_updateLatestFormat, DecodeVersionText(verns));
    FillTemplate(g_updateDateFormat, FormatReleaseDate(day));
    FillTemplate(g_updateSizeFormat, FormatMegabytes(bytes));
    FormatReleaseNotes(FillTemplate(g_updateNotesFormat, ""), body);
    DecryptDownloadAddress(g_updatePublicKey, url);
    return 0;
}
