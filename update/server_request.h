#pragma once

#include "platform/http_client.h"
#include "platform/object_base.h"
#include "util/json_document.h"

// One request for the update document, made for a single check.
class CServerRequest : public CObjectBase {
public:
    CServerRequest() = default;
    CServerRequest(const CServerRequest&) = delete;
    CServerRequest& operator=(const CServerRequest&) = delete;

    // GET of the update document: true when it came with status 200, parses as JSON and holds
    // every required key. Blocks: call it off the UI thread.
    bool FetchUpdateInfo();
    // True when the update document holds name, ver, verns, day, url, md5 and body.
    bool HasUpdateKeys() const;

    const CHttpResponse& GetLastResponse() const { return m_lastResponse; }
    CJsonDocument& GetUpdateDocument() { return m_updateDocument; }
    CHttpClient& GetClient() { return m_client; }

private:
    CHttpResponse m_lastResponse;
    CJsonDocument m_updateDocument;
    CHttpClient m_client;
};
