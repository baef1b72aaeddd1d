#include "util/crypto_library.h"

#include <openssl/rsa.h>

#include <dlfcn.h>

namespace {

constexpr const char* CRYPTO_LIBRARY_FILE = "libcrypto.so.3"; // OpenSSL 3's ABI

template <typename TFunction> bool BindSymbol(void* library, const char* name, TFunction& out) {
    out = reinterpret_cast<TFunction>(::dlsym(library, name));
    return out != nullptr;
}

} // namespace

const CCryptoLibrary* LoadCryptoLibrary() {
    static const CCryptoLibrary* const loaded = []() -> const CCryptoLibrary* {
        void* library = ::dlopen(CRYPTO_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        static CCryptoLibrary crypto;
        const bool bound =
            BindSymbol(library, "EVP_MD_CTX_new", crypto.mdContextNew) &&
            BindSymbol(library, "EVP_MD_CTX_free", crypto.mdContextFree) &&
            BindSymbol(library, "EVP_md5", crypto.md5) &&
            BindSymbol(library, "EVP_DigestInit_ex", crypto.digestInit) &&
            BindSymbol(library, "EVP_DigestUpdate", crypto.digestUpdate) &&
            BindSymbol(library, "EVP_DigestFinal_ex", crypto.digestFinal) &&
            BindSymbol(library, "BIO_new_mem_buf", crypto.bioNewMemory) &&
            BindSymbol(library, "BIO_free", crypto.bioFree) &&
            BindSymbol(library, "PEM_read_bio_PUBKEY", crypto.readPublicKey) &&
            BindSymbol(library, "EVP_PKEY_free", crypto.keyFree) &&
            BindSymbol(library, "EVP_PKEY_get_base_id", crypto.keyBaseId) &&
            BindSymbol(library, "EVP_PKEY_get_size", crypto.keySize) &&
            BindSymbol(library, "EVP_PKEY_CTX_new", crypto.keyContextNew) &&
            BindSymbol(library, "EVP_PKEY_CTX_free", crypto.keyContextFree) &&
            BindSymbol(library, "EVP_PKEY_CTX_set_rsa_padding", crypto.setRsaPadding) &&
            BindSymbol(library, "EVP_PKEY_verify_recover_init", crypto.verifyRecoverInit) &&
            BindSymbol(library, "EVP_PKEY_verify_recover", crypto.verifyRecover);
        if (!bound) {
            ::dlclose(library);
            return nullptr;
        }
        return &crypto;
    }();
    return loaded;
}
