#pragma once

#include <string>

// The 4096-bit RSA public key (PEM) that opens the download address of the update document.
extern const std::string g_updatePublicKey;
