/*
 * Defines the program's fixed texts and turns the stored answer text of the magic-sensing game
 * into a list. LoadMagicAnswerPhrases first drops each CR that comes right before an LF, then
 * splits the rest at '|' and trims each piece with TrimControlAndBlank. The list depends only on
 * g_magicAnswerPhrases, so every call gives the same answers in stored order.
 */
#include "config/constants.h"

#include <string_view>

const std::string g_productName = "UABsAHUAbQB2AGEAbgBlAA==";
const std::string g_configFileName = "config.ini";

const std::string g_dataManagerTitle = "数据管理器";
const std::string g_controllerCaption = "9HatZKdjNlJoVi0AUABsAHUAbQB2AGEAbgBlAA==";
const std::string g_aboutTitle = "关于本软件";
const std::string g_versionText = "1.0.0";
const std::string g_helpPageAddress = "https://www.plumvane.com/index.php/category/usinghelp/";
const std::string g_updateDocumentAddress =
    "https://update.plumvane.com/update/plumvane/index.json";

const std::string g_magicDefaultRule =
    "这里是一个心理感应游戏直播间，您只需心中默想您的事、人、物，然后向直播间送出3个棒棒糖,"
    "直播间将会给您一句心理暗示语为您释疑解惑。还真挺灵验的。大哥大姐们试一试！游戏效果，"
    "无不良引导！结果如何，纯属游戏！";

const std::string g_referencePriceText = "参考价:0元";

const std::string g_updateNameFormat = "软件名称:{0}";
const std::string g_updateVersionFormat = "当前版本:{0}";
const std::string g_updateLatestFormat = "最新版本:{0}";
const std::string g_updateDateFormat = "发布日期:{0}";
const std::string g_updateSizeFormat = "文件大小:{0}MB";
const std::string g_updateNotesFormat = "更新内容:{0}";

namespace {

std::string_view TrimControlAndBlank(std::string_view text) {
    // The byte is compared as unsigned so that bytes of multibyte UTF-8 characters, all 128 or
    // more, are never trimmed; only codes 0 to 32 are.
    auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::vector<std::string> LoadMagicAnswerPhrases() {
    std::string joined;
    joined.reserve(g_magicAnswerPhrases.size());
    std::string_view stored = g_magicAnswerPhrases;
    for (size_t i = 0; i < stored.size(); ++i) {
        // Only a CR directly followed by LF is removed, together with that LF; a lone CR or LF
        // stays and is trimmed only where it ends up at either end of a part.
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') {
            ++i;
            continue;
        }
        joined += stored[i];
    }
    std::vector<std::string> phrases;
    std::string_view rest = joined;
    while (!rest.empty()) {
        // Without another '|', substr(0, npos) takes the whole rest, so a last answer with no
        // closing '|' is still kept; e.g. "A|\r\nB|" becomes "A|B|" and gives "A" and "B", and the
        // empty tail ends the loop.
        size_t bar = rest.find('|');
        std::string_view part = TrimControlAndBlank(rest.substr(0, bar));
        if (!part.empty())
            phrases.emplace_back(part);
        if (bar == std::string_view::npos)
            break;
        rest.remove_prefix(bar + 1);
    }
    return phrases;
}
