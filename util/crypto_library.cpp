#include "util/crypto_library.h"

#include "platform/system/shared_library.h"

#include <openssl/rsa.h>

namespace {

constexpr const char* CRYPTO_LIBRARY_FILE = "libcrypto.so.3"; // OpenSSL 3's ABI

} // namespace

const CCryptoLibrary* LoadCryptoLibrary() {
    static const CCryptoLibrary* const loaded = []() -> const CCryptoLibrary* {
        static CSharedLibrary library(CRYPTO_LIBRARY_FILE);
        if (!library.IsOpen())
            return nullptr;
        static CCryptoLibrary crypto;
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
        if (!bound) {
            library.Close();
            return nullptr;
        }
        return &crypto;
    }();
    return loaded;
}
