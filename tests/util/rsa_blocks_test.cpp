/*
 * Checks RsaPublicDecryptBlocks, which takes input in SIZE_RSA_BLOCK-byte blocks, recovers each
 * with a PEM public key and joins the plain blocks in order, giving an empty result when anything
 * is wrong. Two key pairs are loaded once for the suite and freed after it. The publisher's
 * private key makes the ciphertext, and the stranger's key supplies mismatches. Plain data is
 * built as UTF-16LE text.
 */
#include "util/rsa_blocks.h"

#include "support/test_keys.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CBytes = std::vector<std::uint8_t>;

// A fixed 4096-bit key pair of the tests, with what the publisher does: PKCS #1 v1.5 type-1
// "encryption" of each plain block with the private key.
class CTestKeyPair {
public:
    // Owns the key loaded from the file and frees it in the destructor, which is why copying is
    // disabled.
    explicit CTestKeyPair(const char* keyFile) : m_key(testkeys::LoadPrivateKey(keyFile)) {}
    ~CTestKeyPair() { EVP_PKEY_free(m_key); }
    CTestKeyPair(const CTestKeyPair&) = delete;
    CTestKeyPair& operator=(const CTestKeyPair&) = delete;

    // Writes the public half as PEM through a memory BIO; the string copies the bytes before the
    // BIO is freed, because data points into the BIO's own buffer.
    std::string GetPublicPem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, m_key);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        std::string pem(data, static_cast<std::size_t>(size));
        BIO_free(bio);
        return pem;
    }

    // Signing with PKCS #1 v1.5 padding and no digest set pads the raw block with the private key,
    // which the public key can recover. The output is the key's size in bytes, or empty if signing
    // fails.
    CBytes EncryptBlock(const CBytes& plain) const {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(m_key, nullptr);
        EVP_PKEY_sign_init(context);
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING);
        CBytes cipher(static_cast<std::size_t>(EVP_PKEY_get_size(m_key)));
        std::size_t size = cipher.size();
        const int ok = EVP_PKEY_sign(context, cipher.data(), &size, plain.data(), plain.size());
        EVP_PKEY_CTX_free(context);
        cipher.resize(ok > 0 ? size : 0);
        return cipher;
    }

private:
    EVP_PKEY* m_key = nullptr;
};

// Each UTF-16 unit is written low byte first.
CBytes Utf16LeBytes(const std::u16string& text) {
    CBytes bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

CBytes Join(const CBytes& a, const CBytes& b) {
    CBytes joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

class RsaBlocksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_publisher = new CTestKeyPair(testkeys::PUBLISHER_KEY);
        s_stranger = new CTestKeyPair(testkeys::STRANGER_KEY);
    }
    static void TearDownTestSuite() {
        delete s_publisher;
        delete s_stranger;
    }

    static inline CTestKeyPair* s_publisher = nullptr;
    static inline CTestKeyPair* s_stranger = nullptr;
};

TEST_F(RsaBlocksTest, JoinsThePlainBlocksInOrder) {
    const CBytes first = Utf16LeBytes(u"https://example.com/download/");
    const CBytes second = Utf16LeBytes(u"安装程序-1.0.1.bin");
    // Each plain block fits in one cipher block, so both ciphertexts must be exactly
    // SIZE_RSA_BLOCK bytes.
    const CBytes firstCipher = s_publisher->EncryptBlock(first);
    const CBytes secondCipher = s_publisher->EncryptBlock(second);
    ASSERT_EQ(firstCipher.size(), SIZE_RSA_BLOCK);
    ASSERT_EQ(secondCipher.size(), SIZE_RSA_BLOCK);

    const std::string pem = s_publisher->GetPublicPem();
    // Two blocks, one block, and the single-block RsaPublicDecrypt must each return the matching
    // plain bytes in order.
    EXPECT_EQ(RsaPublicDecryptBlocks(pem, Join(firstCipher, secondCipher)), Join(first, second));
    EXPECT_EQ(RsaPublicDecryptBlocks(pem, firstCipher), first);
    EXPECT_EQ(RsaPublicDecrypt(pem, secondCipher), second);
}

TEST_F(RsaBlocksTest, AnythingWrongGivesNothing) {
    const CBytes plain = Utf16LeBytes(u"https://example.com/a");
    const CBytes cipher = Join(s_publisher->EncryptBlock(plain), s_publisher->EncryptBlock(plain));
    const std::string pem = s_publisher->GetPublicPem();

    CBytes damagedSecond = cipher;
    // Offset SIZE_RSA_BLOCK + 100 lands inside the second block, leaving the first one valid.
    damagedSecond[SIZE_RSA_BLOCK + 100] ^= 0x5A;
    // A third block made with the other key follows two good ones.
    CBytes spliced = Join(cipher, s_stranger->EncryptBlock(plain));
    // Dropping the last byte leaves a length that is not a multiple of the block size.
    CBytes cutShort(cipher.begin(), cipher.end() - 1);

    struct CCase {
        const char* name;
        std::string key;
        CBytes cipher;
    };
    const CCase cases[] = {
        {"wrong key", s_stranger->GetPublicPem(), cipher},
        {"empty input", pem, {}},
        {"empty key", "", cipher},
        {"key that is not PEM", "-----BEGIN PUBLIC KEY-----\nnot base64\n", cipher},
        // A failing block must not leave a shorter address that still looks valid.
        {"damaged second block", pem, damagedSecond},
        {"block of another key spliced in", pem, spliced},
        {"not whole blocks", pem, cutShort},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(RsaPublicDecryptBlocks(c.key, c.cipher).empty()) << c.name;
}

} // namespace
