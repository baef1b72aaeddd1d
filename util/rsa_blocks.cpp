#include "util/rsa_blocks.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace {

struct CBioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct CKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

using CKeyPtr = std::unique_ptr<EVP_PKEY, CKeyFree>;

CKeyPtr ReadPublicKey(const std::string& pemKey) {
    if (pemKey.empty())
        return nullptr;
    std::unique_ptr<BIO, CBioFree> bio(
        BIO_new_mem_buf(pemKey.data(), static_cast<int>(pemKey.size())));
    if (!bio)
        return nullptr;
    CKeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        return nullptr;
    return key;
}

std::vector<std::uint8_t> DecryptBlock(EVP_PKEY* key, const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<EVP_PKEY_CTX, CContextFree> context(EVP_PKEY_CTX_new(key, nullptr));
    if (!context || EVP_PKEY_verify_recover_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
        return {};
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(EVP_PKEY_get_size(key)));
    std::size_t plainSize = plain.size();
    if (EVP_PKEY_verify_recover(context.get(), plain.data(), &plainSize, data, size) <= 0)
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
    if (cipher.empty() || cipher.size() % SIZE_RSA_BLOCK != 0)
        return {};
    const CKeyPtr key = ReadPublicKey(pemKey);
    if (!key)
        return {};
    std::vector<std::uint8_t> output;
    for (std::size_t offset = 0; offset < cipher.size(); offset += SIZE_RSA_BLOCK) {
        const std::vector<std::uint8_t> plain =
            DecryptBlock(key.get(), cipher.data() + offset, SIZE_RSA_BLOCK);
        if (plain.empty())
            return {};
        output.insert(output.end(), plain.begin(), plain.end());
    }
    return output;
}
