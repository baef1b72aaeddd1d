#include "util/json_document.h"

#include "util/utf16.h"

#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

#include <json/reader.h>
#include <json/writer.h>

namespace {

// Deep nesting fails to parse long before the recursive reader, writer or destructor could
// exhaust the stack. jsoncpp throws past the limit; Parse turns that into a failure.
constexpr int JSON_NESTING_LIMIT = 1000;

const Json::CharReaderBuilder& GetReaderBuilder() {
    static const Json::CharReaderBuilder builder = [] {
        Json::CharReaderBuilder made;
        made["allowComments"] = true;
        made["allowTrailingCommas"] = true;
        made["strictRoot"] = false;
        made["failIfExtra"] = false;
        made["rejectDupKeys"] = false;
        // Comments are skipped, not kept: kept ones would come back out of the writer.
        made["collectComments"] = false;
        made["stackLimit"] = JSON_NESTING_LIMIT;
        return made;
    }();
    return builder;
}

const Json::StreamWriterBuilder& GetWriterBuilder(bool emitUtf8) {
    auto make = [](bool keepUtf8) {
        Json::StreamWriterBuilder made;
        made["indentation"] = "";
        made["commentStyle"] = "None";
        made["emitUTF8"] = keepUtf8;
        made["precision"] = 17;
        made["precisionType"] = "significant";
        return made;
    };
    static const Json::StreamWriterBuilder WRITER_UTF8 = make(true);
    static const Json::StreamWriterBuilder WRITER_ASCII = make(false);
    return emitUtf8 ? WRITER_UTF8 : WRITER_ASCII;
}

std::string WriteCompact(const Json::Value& value, bool emitUtf8) {
    try {
        return Json::writeString(GetWriterBuilder(emitUtf8), value);
    } catch (const std::exception&) {
        return std::string();
    }
}

// The text with each malformed UTF-8 sequence as U+FFFD; nullopt where it is well formed.
std::optional<std::string> MendUtf8(const std::string& text) {
    bool plain = true;
    for (const char c : text)
        plain = plain && static_cast<unsigned char>(c) < 0x80;
    if (plain)
        return std::nullopt;
    std::string mended = Utf16ToUtf8(Utf8ToUtf16(text));
    if (mended == text)
        return std::nullopt;
    return mended;
}

// The writer turns malformed UTF-8 into U+FFFD, so two keys apart only in their bad bytes would
// be written as one and a stored document would not read back as it was written. Mended as soon
// as read, the document holds what will be stored.
void MendTexts(Json::Value& value) {
    if (value.isString()) {
        if (std::optional<std::string> mended = MendUtf8(value.asString()))
            value = *mended;
    } else if (value.isArray()) {
        for (Json::Value& item : value)
            MendTexts(item);
    } else if (value.isObject()) {
        bool badKey = false;
        for (const std::string& key : value.getMemberNames())
            badKey = badKey || MendUtf8(key).has_value();
        if (!badKey) {
            for (Json::Value& item : value)
                MendTexts(item);
            return;
        }
        Json::Value mended(Json::objectValue);
        for (const std::string& key : value.getMemberNames()) {
            Json::Value& item = mended[MendUtf8(key).value_or(key)];
            item = std::move(value[key]);
            MendTexts(item);
        }
        value = std::move(mended);
    }
}

// Reads into value in place, so a failed parse leaves what the reader had built.
bool ParseInto(std::string_view utf8, Json::Value& value) {
    const std::unique_ptr<Json::CharReader> reader(GetReaderBuilder().newCharReader());
    const char* begin = utf8.data() ? utf8.data() : "";
    try {
        if (!reader->parse(begin, begin + utf8.size(), &value, nullptr))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    MendTexts(value);
    return true;
}

// The number at the start of a text, read like C's atol: leading blanks, an optional sign,
// digits up to the first other character; no digits gives 0, overflow gives the nearest limit.
int64_t ReadLeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number so that INT64_MIN itself fits.
    int64_t value = 0;
    constexpr int64_t LIMIT_MIN = std::numeric_limits<int64_t>::min();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (value < (LIMIT_MIN + digit) / 10)
            return negative ? LIMIT_MIN : std::numeric_limits<int64_t>::max();
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    return value == LIMIT_MIN ? std::numeric_limits<int64_t>::max() : -value;
}

// The value as an integer of [low, high]. Numbers outside the range give 0 (they are never
// meaningful to the program, and jsoncpp would throw on them); texts clamp like atol.
int64_t ConvertToInteger(const Json::Value& value, int64_t low, int64_t high) {
    switch (value.type()) {
    case Json::intValue: {
        const int64_t number = value.asInt64();
        return (number >= low && number <= high) ? number : 0;
    }
    case Json::uintValue: {
        const uint64_t number = value.asUInt64();
        return number <= static_cast<uint64_t>(high) ? static_cast<int64_t>(number) : 0;
    }
    case Json::realValue: {
        const double number = std::trunc(value.asDouble());
        // Both bounds are powers of two, so the comparisons are exact.
        const double lowBound = static_cast<double>(low);
        const double highBound = -lowBound;
        if (!(number >= lowBound && number < highBound))
            return 0;
        const auto whole = static_cast<int64_t>(number);
        return (whole >= low && whole <= high) ? whole : 0;
    }
    case Json::booleanValue:
        return value.asBool() ? 1 : 0;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(&begin, &end);
        const int64_t number =
            ReadLeadingInteger(std::string_view(begin, static_cast<std::size_t>(end - begin)));
        return number < low ? low : (number > high ? high : number);
    }
    default:
        return 0;
    }
}

std::string ConvertToText(const Json::Value& value) {
    switch (value.type()) {
    case Json::nullValue:
        return std::string();
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(&begin, &end);
        return std::string(begin, static_cast<std::size_t>(end - begin));
    }
    default:
        return WriteCompact(value, true);
    }
}

struct CJsonPathStep {
    bool isIndex = false;
    std::string name;
    Json::ArrayIndex index = 0;
};

// A whole piece "[n]" with n a decimal number from 0 to INT32_MAX.
bool ReadIndexPiece(std::string_view piece, Json::ArrayIndex& index) {
    if (piece.size() < 3 || piece.front() != '[' || piece.back() != ']')
        return false;
    uint64_t number = 0;
    for (const char c : piece.substr(1, piece.size() - 2)) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + static_cast<uint64_t>(c - '0');
        if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return false;
    }
    index = static_cast<Json::ArrayIndex>(number);
    return true;
}

// Splits the part after "//" at "."; a piece "[n]" is an array element, any other piece a
// member name ("b[2]" included). Nothing when a piece that opens with "[" is not a valid index,
// so a malformed or negative index is never followed.
std::optional<std::vector<CJsonPathStep>> ReadPath(std::string_view path) {
    std::vector<CJsonPathStep> steps;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = path.find('.', start);
        const std::string_view piece = path.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        CJsonPathStep step;
        if (!piece.empty() && piece.front() == '[') {
            step.isIndex = true;
            if (!ReadIndexPiece(piece, step.index))
                return std::nullopt;
        } else {
            step.name = std::string(piece);
        }
        steps.push_back(std::move(step));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return steps;
}

bool IsPathKey(std::string_view key) {
    return key.size() >= 2 && key.substr(0, 2) == "//";
}

// The value at the path, or nothing when a segment does not exist. Never changes the tree.
const Json::Value* FindAtPath(const Json::Value& root, const std::vector<CJsonPathStep>& steps) {
    const Json::Value* node = &root;
    for (const auto& step : steps) {
        if (step.isIndex) {
            if (!node->isArray() || step.index >= node->size())
                return nullptr;
            node = &(*node)[step.index];
        } else {
            if (!node->isObject())
                return nullptr;
            node = node->find(step.name.data(), step.name.data() + step.name.size());
            if (!node)
                return nullptr;
        }
    }
    return node;
}

// Whether a write along the path can create what is missing without replacing a value of
// another kind (jsoncpp would throw there).
bool CanWritePath(const Json::Value& root, const std::vector<CJsonPathStep>& steps) {
    const Json::Value* node = &root;
    for (const auto& step : steps) {
        if (node->isNull())
            return true;
        if (step.isIndex) {
            if (!node->isArray())
                return false;
            if (step.index >= node->size())
                return true;
            node = &(*node)[step.index];
        } else {
            if (!node->isObject())
                return false;
            node = node->find(step.name.data(), step.name.data() + step.name.size());
            if (!node)
                return true;
        }
    }
    return true;
}

Json::Value& MakePath(Json::Value& root, const std::vector<CJsonPathStep>& steps) {
    Json::Value* node = &root;
    for (const auto& step : steps)
        if (step.isIndex)
            node = &(*node)[step.index];
        else
            node = &(*node)[step.name];
    return *node;
}

// Reading inserts a missing member, as the class comment says.
Json::Value ReadValue(Json::Value& root, std::string_view key) {
    if (IsPathKey(key)) {
        const auto steps = ReadPath(key.substr(2));
        if (!steps)
            return Json::Value();
        const Json::Value* found = FindAtPath(root, *steps);
        return found ? *found : Json::Value();
    }
    if (root.isArray()) {
        const int64_t index = ReadLeadingInteger(key);
        if (index < 0 || index > std::numeric_limits<int32_t>::max())
            return Json::Value();
        return root[static_cast<Json::ArrayIndex>(index)];
    }
    if (root.isNull() || root.isObject())
        return root[std::string(key)];
    // A scalar root has no members.
    return Json::Value();
}

void WriteValue(Json::Value& root, std::string_view key, Json::Value value) {
    if (IsPathKey(key)) {
        const auto steps = ReadPath(key.substr(2));
        if (steps && CanWritePath(root, *steps))
            MakePath(root, *steps) = std::move(value);
        return;
    }
    if (root.isArray()) {
        const int64_t index = ReadLeadingInteger(key);
        if (index >= 0 && index <= std::numeric_limits<int32_t>::max())
            root[static_cast<Json::ArrayIndex>(index)] = std::move(value);
        return;
    }
    if (root.isNull() || root.isObject())
        root[std::string(key)] = std::move(value);
}

} // namespace

struct CJsonDocument::CRoot {
    Json::Value value;
};

CJsonDocument::CJsonDocument() : m_root(std::make_unique<CRoot>()) {}

CJsonDocument::CJsonDocument(const CJsonDocument& other)
    : CObjectBase(other), m_root(std::make_unique<CRoot>(*other.m_root)) {}

CJsonDocument& CJsonDocument::operator=(const CJsonDocument& other) {
    if (this != &other)
        m_root->value = other.m_root->value;
    return *this;
}

CJsonDocument::~CJsonDocument() = default;

bool CJsonDocument::Parse(std::string_view utf8) {
    return ParseInto(utf8, m_root->value);
}

std::string CJsonDocument::ToText() const {
    if (IsEmpty())
        return std::string();
    return WriteCompact(m_root->value, true);
}

std::string CJsonDocument::ToBytes() const {
    return WriteCompact(m_root->value, false);
}

int32_t CJsonDocument::GetInt(std::string_view key) {
    return static_cast<int32_t>(ConvertToInteger(ReadValue(m_root->value, key),
                                                 std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

int64_t CJsonDocument::GetInt64(std::string_view key) {
    return ConvertToInteger(ReadValue(m_root->value, key), std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max());
}

std::string CJsonDocument::GetText(std::string_view key) {
    return ConvertToText(ReadValue(m_root->value, key));
}

std::vector<std::string> CJsonDocument::GetArrayTexts(std::string_view key) const {
    const Json::Value& root = m_root->value;
    const Json::Value* array = nullptr;
    if (IsPathKey(key)) {
        if (const auto steps = ReadPath(key.substr(2)))
            array = FindAtPath(root, *steps);
    } else if (root.isArray()) {
        const int64_t index = ReadLeadingInteger(key);
        if (index >= 0 && index < static_cast<int64_t>(root.size()))
            array = &root[static_cast<Json::ArrayIndex>(index)];
    } else if (root.isObject()) {
        array = root.find(key.data(), key.data() + key.size());
    }
    std::vector<std::string> texts;
    if (!array || !array->isArray())
        return texts;
    texts.reserve(array->size());
    for (Json::ArrayIndex i = 0; i < array->size(); ++i)
        texts.push_back(ConvertToText((*array)[i]));
    return texts;
}

bool CJsonDocument::HasKey(std::string_view key) const {
    const Json::Value& root = m_root->value;
    if (IsPathKey(key)) {
        const auto steps = ReadPath(key.substr(2));
        return steps && FindAtPath(root, *steps) != nullptr;
    }
    if (root.isArray()) {
        const int64_t index = ReadLeadingInteger(key);
        return index >= 0 && index < static_cast<int64_t>(root.size());
    }
    if (root.isObject())
        return root.find(key.data(), key.data() + key.size()) != nullptr;
    return false;
}

CJsonDocument& CJsonDocument::SetText(std::string_view key, std::string_view text) {
    const char* begin = text.data() ? text.data() : "";
    WriteValue(m_root->value, key, Json::Value(begin, begin + text.size()));
    return *this;
}

CJsonDocument& CJsonDocument::SetInt(std::string_view key, int32_t value) {
    WriteValue(m_root->value, key, Json::Value(static_cast<Json::Int>(value)));
    return *this;
}

CJsonDocument& CJsonDocument::SetInt64(std::string_view key, int64_t value) {
    WriteValue(m_root->value, key, Json::Value(static_cast<Json::Int64>(value)));
    return *this;
}

CJsonDocument& CJsonDocument::SetValue(std::string_view key, const CJsonArrayDocument& array) {
    const CJsonDocument& source = array;
    WriteValue(m_root->value, key, source.m_root->value);
    return *this;
}

void CJsonDocument::Reset() {
    m_root->value = Json::Value();
}

bool CJsonDocument::IsNull() const {
    return m_root->value.isNull();
}

bool CJsonDocument::IsObject() const {
    return m_root->value.isObject();
}

bool CJsonDocument::IsArray() const {
    return m_root->value.isArray();
}

bool CJsonDocument::IsEmpty() const {
    return m_root->value.empty();
}

CJsonArrayDocument& CJsonArrayDocument::AppendParsed(std::string_view utf8) {
    Json::Value parsed;
    ParseInto(utf8, parsed);
    Json::Value& root = m_root->value;
    if (root.isNull())
        root = Json::Value(Json::arrayValue);
    // A root turned into something else by a keyed write or a parse takes no elements.
    if (root.isArray())
        root.append(std::move(parsed));
    return *this;
}
