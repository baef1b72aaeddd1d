#pragma once

#include "platform/core/object_base.h"
#include "platform/system/http_client.h"
#include "util/json_document.h"

#include <cstddef>

// One request for the update document, made for a single check.
class CServerRequest : public CObjectBase {
public:
    // The update document is a few short texts; anything larger is no update document, and its
    // notes would only be laid out at length.
    static constexpr std::size_t SIZE_MAX_UPDATE_DOCUMENT = 64 * 1024;

    CServerRequest() = default;
    CServerRequest(const CServerRequest&) = delete;
    CServerRequest& operator=(const CServerRequest&) = delete;

    // GET of the update document: true when it came with status 200, is at most
    // SIZE_MAX_UPDATE_DOCUMENT bytes, parses as JSON and holds
    // every required key; under PLUMVANE_DEBUG=1 a failure prints why. Blocks: call it off the
    // UI thread.
    bool FetchUpdateInfo();
    // True when the update document holds name, ver, verns, day, url, md5 and body.
    bool HasUpdateKeys() const;

    const CHttpResponse& GetLastResponse() const { return m_lastResponse; }
    CJsonDocument& GetUpdateDocument() { return m_updateDocument; }
    CHttpClient& GetClient() { return m_client; }

private:
    // The first required key the document lacks; null when it has them all.
    const char* FindMissingKey() const;

    CHttpResponse m_lastResponse;
    CJsonDocument m_updateDocument;
    CHttpClient m_client;
};
