/*
 * Opens libcrypto while the program runs, checks that its version is at least 3.0, and binds the
 * function table the digest and key code calls. LoadCryptoLibrary and GetCryptoLibraryError both
 * read one result built by a function-local static, which the language initialises exactly once
 * even when several threads arrive together. A failure is therefore final for the run: later calls
 * return the same null and reason without trying again.
 */
#include "util/crypto_library.h"

#include "platform/system/shared_library.h"

#include <openssl/crypto.h>
#include <openssl/rsa.h>

#include <string>

namespace {

// OpenSSL 3's ABI. Several functions bound below (EVP_PKEY_get_base_id, EVP_PKEY_get_size) exist
// only from 3.0 on, the release the soname names; the version the library reports is checked
// all the same, so a library that only carries the name is not used.
constexpr const char* CRYPTO_LIBRARY_FILE = "libcrypto.so.3";
// OpenSSL's version number for 3.0.0, with the major version in the top hex digit.
constexpr unsigned long CRYPTO_VERSION_MIN = 0x30000000UL;

// On success library is set and reason is empty; on failure library is null and reason says why.
struct CCryptoLoad {
    const CCryptoLibrary* library = nullptr;
    std::string reason;
};

const CCryptoLoad& LoadOnce() {
    static const CCryptoLoad loaded = [] {
        CCryptoLoad load;
        // Static, like crypto below, so that the bound function pointers and the returned table
        // outlive this lambda.
        static CSharedLibrary library(CRYPTO_LIBRARY_FILE);
        if (!library.IsOpen()) {
            load.reason =
                "cannot open " + std::string(CRYPTO_LIBRARY_FILE) + ": " + library.GetError();
            return load;
        }
        // The version functions are bound and checked before anything else, so an older library is
        // turned away before any name that exists only from 3.0 on is looked up.
        decltype(&::OpenSSL_version_num) versionNumber = nullptr;
        decltype(&::OpenSSL_version) versionText = nullptr;
        if (!library.Bind("OpenSSL_version_num", versionNumber) ||
            !library.Bind("OpenSSL_version", versionText)) {
            load.reason =
                std::string(CRYPTO_LIBRARY_FILE) + " lacks a function: " + library.GetError();
            library.Close();
            return load;
        }
        if (versionNumber() < CRYPTO_VERSION_MIN) {
            const char* text = versionText(OPENSSL_VERSION);
            load.reason = std::string(text != nullptr ? text : "OpenSSL ?") +
                          " is older than OpenSSL 3.0, whose functions are used";
            library.Close();
            return load;
        }
        static CCryptoLibrary crypto;
        // The "&&" chain stops at the first name that cannot be bound, so the reason carries the
        // library's error from that lookup.
        const bool bound = library.Bind("EVP_MD_CTX_new", crypto.mdContextNew) &&
                           library.Bind("EVP_MD_CTX_free", crypto.mdContextFree) &&
                           library.Bind("EVP_md5", crypto.md5) &&
                           library.Bind("EVP_DigestInit_ex", crypto.digestInit) &&
                           library.Bind("EVP_DigestUpdate", crypto.digestUpdate) &&
                           library.Bind("EVP_DigestFinal_ex", crypto.digestFinal) &&
                           library.Bind("BIO_new_mem_buf", crypto.bioNewMemory) &&
                           library.Bind("BIO_free", crypto.bioFree) &&
                           library.Bind("PEM_read_bio_PUBKEY", crypto.readPublicKey) &&
                           library.Bind("EVP_PKEY_free", crypto.keyFree) &&
                           library.Bind("EVP_PKEY_get_base_id", crypto.keyBaseId) &&
                           library.Bind("EVP_PKEY_get_size", crypto.keySize) &&
                           library.Bind("EVP_PKEY_CTX_new", crypto.keyContextNew) &&
                           library.Bind("EVP_PKEY_CTX_free", crypto.keyContextFree) &&
                           library.Bind("EVP_PKEY_CTX_set_rsa_padding", crypto.setRsaPadding) &&
                           library.Bind("EVP_PKEY_verify_recover_init", crypto.verifyRecoverInit) &&
                           library.Bind("EVP_PKEY_verify_recover", crypto.verifyRecover);
        // A partly filled table is never published, and the library is closed again.
        if (!bound) {
            load.reason =
                std::string(CRYPTO_LIBRARY_FILE) + " lacks a function: " + library.GetError();
            library.Close();
            return load;
        }
        load.library = &crypto;
        return load;
    }();
    return loaded;
}

} // namespace

// Whichever of the two functions is called first triggers the one attempt to open the library.
const CCryptoLibrary* LoadCryptoLibrary() {
    return LoadOnce().library;
}

const std::string& GetCryptoLibraryError() {
    return LoadOnce().reason;
}
