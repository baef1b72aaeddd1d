#pragma once

// libcrypto, opened the first time a digest or a key is needed. Only the update check uses it,
// after the start; linked, it was loaded and relocated at every start of the program (the build
// links with --as-needed, so the program does not name it).

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>

struct CCryptoLibrary {
    decltype(&::EVP_MD_CTX_new) mdContextNew = nullptr;
    decltype(&::EVP_MD_CTX_free) mdContextFree = nullptr;
    decltype(&::EVP_md5) md5 = nullptr;
    decltype(&::EVP_DigestInit_ex) digestInit = nullptr;
    decltype(&::EVP_DigestUpdate) digestUpdate = nullptr;
    decltype(&::EVP_DigestFinal_ex) digestFinal = nullptr;
    decltype(&::BIO_new_mem_buf) bioNewMemory = nullptr;
    decltype(&::BIO_free) bioFree = nullptr;
    decltype(&::PEM_read_bio_PUBKEY) readPublicKey = nullptr;
    decltype(&::EVP_PKEY_free) keyFree = nullptr;
    decltype(&::EVP_PKEY_get_base_id) keyBaseId = nullptr;
    decltype(&::EVP_PKEY_get_size) keySize = nullptr;
    decltype(&::EVP_PKEY_CTX_new) keyContextNew = nullptr;
    decltype(&::EVP_PKEY_CTX_free) keyContextFree = nullptr;
    decltype(&::EVP_PKEY_CTX_set_rsa_padding) setRsaPadding = nullptr;
    decltype(&::EVP_PKEY_verify_recover_init) verifyRecoverInit = nullptr;
    decltype(&::EVP_PKEY_verify_recover) verifyRecover = nullptr;
};

// The library, opened once and kept for the rest of the run; null where it cannot be opened or
// is older than the functions above (every digest and key then fails as unreadable input does).
const CCryptoLibrary* LoadCryptoLibrary();
// Why LoadCryptoLibrary gave null (the loader's dlerror text, or the version found); empty
// while the library is in use.
const std::string& GetCryptoLibraryError();
