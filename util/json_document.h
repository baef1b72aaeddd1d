#pragma once

#include "platform/core/object_base.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CJsonArrayDocument;

// A JSON value held for the program's stored documents (round, course, product image set,
// emoticon) and the update document. Keys are resolved as follows:
//   "//a.b.[2].c" a path below the root, split at "."; a piece "[n]" is an array element,
//                 any other piece a member name;
//   otherwise, on an array root, the key read as a decimal number is an element index;
//   otherwise the key is a member name of the root object.
// GetInt, GetInt64 and GetText read with inserting access: a missing member is added as null,
// so it shows up in ToText afterwards. Nothing here throws, whatever the input.
// The JSON library stays behind this class: its callers see texts, numbers and the root's kind.
class CJsonDocument : public CObjectBase {
public:
    CJsonDocument();
    // Copies are deep.
    CJsonDocument(const CJsonDocument& other);
    CJsonDocument& operator=(const CJsonDocument& other);
    ~CJsonDocument() override;

    // The whole UTF-8 text is read; comments and trailing commas are allowed and text after
    // the value is ignored. On failure the document keeps what the reader had built.
    bool Parse(std::string_view utf8);

    // Compact JSON, characters outside ASCII kept; the empty text for null, {} and [].
    std::string ToText() const;
    // Compact JSON, characters outside ASCII as lowercase \u escapes; "null" for a null root.
    std::string ToBytes() const;

    int32_t GetInt(std::string_view key);
    int64_t GetInt64(std::string_view key);
    std::string GetText(std::string_view key);
    // One text per element of the array at the key (strings unquoted); never inserts.
    std::vector<std::string> GetArrayTexts(std::string_view key) const;
    bool HasKey(std::string_view key) const;

    CJsonDocument& SetText(std::string_view key, std::string_view text);
    CJsonDocument& SetInt(std::string_view key, int32_t value);
    CJsonDocument& SetInt64(std::string_view key, int64_t value);
    // Stores a copy of the array document's root (null while it has no element).
    CJsonDocument& SetValue(std::string_view key, const CJsonArrayDocument& array);

    // Makes the root null again.
    void Reset();

    // The root's kind. IsEmpty holds for a null root and for an array or object without
    // elements, never for a number, text or boolean.
    bool IsNull() const;
    bool IsObject() const;
    bool IsArray() const;
    bool IsEmpty() const;

protected:
    struct CRoot;
    // Never null: every constructor makes one.
    std::unique_ptr<CRoot> m_root;
};

// A JSON array collecting item or section objects; its root stays null until the first append.
class CJsonArrayDocument : public CJsonDocument {
public:
    CJsonArrayDocument() = default;

    // Parses the bytes (usually CJsonDocument::ToBytes of an item) and appends the value read;
    // a failed parse appends null or whatever the reader had built.
    CJsonArrayDocument& AppendParsed(std::string_view utf8);
};
