/*
 * Fetches and checks the update document in one blocking pass. FetchUpdateInfo makes the GET, then
 * rejects a failed transfer, an oversized body, text that is not JSON, and a document without a
 * required key, printing the reason for each. The response and the parsed document stay in members
 * for callers to read after a true result.
 */
#include "update/server_request.h"

#include "config/constants.h"
#include "update/update_debug.h"

#include <string_view>

namespace {

constexpr const char* STEP_CHECK = "update check";

} // namespace

bool CServerRequest::FetchUpdateInfo() {
    m_lastResponse = m_client.Get(g_updateDocumentAddress);
    if (m_lastResponse.outcome != CHttpOutcome::OK) {
        PrintUpdateFailure(STEP_CHECK, m_lastResponse.reason);
        return false;
    }
    if (m_lastResponse.body.size() > SIZE_MAX_UPDATE_DOCUMENT) {
        PrintUpdateFailure(STEP_CHECK, "a document of more than " +
                                           std::to_string(SIZE_MAX_UPDATE_DOCUMENT) + " bytes");
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(m_lastResponse.body.data()),
                                m_lastResponse.body.size());
    // Cleared first, so keys from an earlier fetch through this object cannot satisfy
    // FindMissingKey.
    m_updateDocument = CJsonDocument{};
    if (!m_updateDocument.Parse(text)) {
        PrintUpdateFailure(STEP_CHECK, "the document is not JSON");
        return false;
    }
    const char* missing = FindMissingKey();
    if (missing != nullptr)
        PrintUpdateFailure(STEP_CHECK, std::string("the document has no key \"") + missing + "\"");
    return missing == nullptr;
}

bool CServerRequest::HasUpdateKeys() const {
    return FindMissingKey() == nullptr;
}

// Keys are checked in this order, so with both "ver" and "url" absent it returns "ver".
const char* CServerRequest::FindMissingKey() const {
    for (const char* key : {"name", "ver", "verns", "day", "url", "md5", "body"})
        if (!m_updateDocument.HasKey(key))
            return key;
    return nullptr;
}
