/*
 * Gathers text by appending pieces in order; Reset empties it, and equality compares only the
 * text.
 */
#pragma once

#include "platform/core/object_base.h"

#include <string>

// Builds a text piece by piece; calls chain.
class CTextBuilder : public CObjectBase {
public:
    // Returns itself, so Append("a").Append("b") gives "ab".
    CTextBuilder& Append(const std::string& text) {
        m_text += text;
        return *this;
    }
    const std::string& GetText() const { return m_text; }
    void Reset() { m_text.clear(); }
    bool operator==(const CTextBuilder& other) const { return m_text == other.m_text; }

private:
    std::string m_text;
};
