#include "update/server_request.h"

#include "config/constants.h"

#include <string_view>

bool CServerRequest::FetchUpdateInfo() {
    m_lastResponse = m_client.Get(g_updateDocumentAddress);
    if (m_lastResponse.status != 200 || m_lastResponse.body.size() > SIZE_MAX_UPDATE_DOCUMENT)
        return false;
    const std::string_view text(reinterpret_cast<const char*>(m_lastResponse.body.data()),
                                m_lastResponse.body.size());
    m_updateDocument = CJsonDocument{};
    if (!m_updateDocument.Parse(text))
        return false;
    return HasUpdateKeys();
}

bool CServerRequest::HasUpdateKeys() const {
    for (const char* key : {"name", "ver", "verns", "day", "url", "md5", "body"})
        if (!m_updateDocument.HasKey(key))
            return false;
    return true;
}
