/*
 * Decrypts data that was encrypted with an RSA private key by recovering it with the matching
 * public key, making every OpenSSL call through the function table that LoadCryptoLibrary returns.
 * ReadPublicKey parses the PEM text and accepts only RSA keys. DecryptBlock runs one
 * verify-recover with PKCS #1 v1.5 padding. The two public functions read the key once and then
 * call DecryptBlock for each block. Each handle lives in a unique_ptr whose deleter frees it
 * through the same library, so every early return releases whatever was already made.
 */
#include "util/rsa_blocks.h"

#include "util/crypto_library.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace {

// Deleters for the unique_ptrs below; each frees through the loaded library rather than calling
// OpenSSL directly.
struct CBioFree {
    void operator()(BIO* bio) const { LoadCryptoLibrary()->bioFree(bio); }
};
struct CKeyFree {
    void operator()(EVP_PKEY* key) const { LoadCryptoLibrary()->keyFree(key); }
};
struct CContextFree {
    void operator()(EVP_PKEY_CTX* context) const { LoadCryptoLibrary()->keyContextFree(context); }
};

using CKeyPtr = std::unique_ptr<EVP_PKEY, CKeyFree>;

// Null for empty text, a library that did not load, PEM that does not parse, or a key that is not
// RSA.
CKeyPtr ReadPublicKey(const std::string& pemKey) {
    const CCryptoLibrary* crypto = LoadCryptoLibrary();
    if (pemKey.empty() || crypto == nullptr)
        return nullptr;
    std::unique_ptr<BIO, CBioFree> bio(
        crypto->bioNewMemory(pemKey.data(), static_cast<int>(pemKey.size())));
    if (!bio)
        return nullptr;
    CKeyPtr key(crypto->readPublicKey(bio.get(), nullptr, nullptr, nullptr));
    // A parsed key of another type, such as EC, is rejected here, and its unique_ptr frees it on
    // the way out.
    if (!key || crypto->keyBaseId(key.get()) != EVP_PKEY_RSA)
        return nullptr;
    return key;
}

std::vector<std::uint8_t> DecryptBlock(EVP_PKEY* key, const std::uint8_t* data, std::size_t size) {
    const CCryptoLibrary* crypto = LoadCryptoLibrary(); // loaded: the key was read with it
    std::unique_ptr<EVP_PKEY_CTX, CContextFree> context(crypto->keyContextNew(key, nullptr));
    if (!context || crypto->verifyRecoverInit(context.get()) <= 0 ||
        crypto->setRsaPadding(context.get(), RSA_PKCS1_PADDING) <= 0)
        return {};
    // The buffer takes the library's size for the key, which bounds what one block can recover.
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(crypto->keySize(key)));
    std::size_t plainSize = plain.size();
    // plainSize goes in as the buffer's capacity and comes back as the recovered length, which the
    // resize then keeps.
    if (crypto->verifyRecover(context.get(), plain.data(), &plainSize, data, size) <= 0)
        return {};
    plain.resize(plainSize);
    return plain;
}

} // namespace

std::vector<std::uint8_t> RsaPublicDecrypt(const std::string& pemKey,
                                           const std::vector<std::uint8_t>& block) {
    const CKeyPtr key = ReadPublicKey(pemKey);
    if (!key || block.empty())
        return {};
    return DecryptBlock(key.get(), block.data(), block.size());
}

std::vector<std::uint8_t> RsaPublicDecryptBlocks(const std::string& pemKey,
                                                 const std::vector<std::uint8_t>& cipher) {
    // Checked before the key is parsed. For example, 1024 bytes make two blocks, while 1000 bytes
    // are refused outright.
    if (cipher.empty() || cipher.size() % SIZE_RSA_BLOCK != 0)
        return {};
    const CKeyPtr key = ReadPublicKey(pemKey);
    if (!key)
        return {};
    std::vector<std::uint8_t> output;
    for (std::size_t offset = 0; offset < cipher.size(); offset += SIZE_RSA_BLOCK) {
        const std::vector<std::uint8_t> plain =
            DecryptBlock(key.get(), cipher.data() + offset, SIZE_RSA_BLOCK);
        // A block that fails, or that recovers to zero bytes, empties the whole result.
        if (plain.empty())
            return {};
        output.insert(output.end(), plain.begin(), plain.end());
    }
    return output;
}
