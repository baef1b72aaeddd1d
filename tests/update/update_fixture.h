/*
 * Shared setup for the update tests: a fixed publisher key that enciphers download addresses the
 * way the publisher does, a helper that writes UTF-16LE text as hex, and a fixture that gives each
 * test its own temporary program folder. The fixture points the config at that folder and
 * redirects XDG_CACHE_HOME into it, so the downloaded installer lands where InstallerPath says.
 * SetUp must run before any path is used. TearDown drains queued UI work and clears the HTTP route
 * before it restores the environment and deletes the folder.
 */
#pragma once

#include "config/app_config.h"
#include "platform/testing/platform_test.h"
#include "tests/platform/system/http_test_server.h"
#include "tests/support/test_keys.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// The tests' fixed 4096-bit publisher key: the public half in PEM, the private half to encipher
// addresses as the publisher does.
struct CTestUpdateKey {
    EVP_PKEY* key = nullptr;
    std::string publicPem;

    // Built on the first call as a function-local static, so every test shares one key and one
    // PEM. The PEM is copied out of the memory BIO before BIO_free, because the data pointer
    // points into the BIO's own buffer.
    static CTestUpdateKey& Get() {
        static CTestUpdateKey instance = [] {
            CTestUpdateKey made;
            made.key = testkeys::LoadPrivateKey(testkeys::PUBLISHER_KEY);
            BIO* bio = BIO_new(BIO_s_mem());
            PEM_write_bio_PUBKEY(bio, made.key);
            char* data = nullptr;
            const long length = BIO_get_mem_data(bio, &data);
            made.publicPem.assign(data, static_cast<std::size_t>(length));
            BIO_free(bio);
            return made;
        }();
        return instance;
    }

    // The address as UTF-16LE, cut into pieces of at most 501 bytes, each put through the
    // private-key operation; the blocks as upper-case hexadecimal digits.
    std::string EncipherAddress(const std::u16string& address) const {
        // Each UTF-16 unit becomes two bytes, low byte first.
        std::vector<std::uint8_t> plain;
        for (char16_t unit : address) {
            plain.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            plain.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        std::string hex;
        static constexpr char DIGITS[] = "0123456789ABCDEF";
        // A 4096-bit key gives 512-byte blocks, and PKCS#1 v1.5 padding takes 11 bytes, which
        // leaves 501 per piece. For example, 300 units make 600 bytes, cut into pieces of 501 and
        // 99. That gives two blocks and 2048 hex digits, as the texts test asserts.
        for (std::size_t at = 0; at < plain.size(); at += 501) {
            const std::size_t piece = std::min<std::size_t>(501, plain.size() - at);
            EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
            EVP_PKEY_sign_init(context);
            // No digest is set on the context, so the piece itself, not a hash of it, is padded
            // and put through the private key, and the public key reverses it.
            EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING);
            std::vector<unsigned char> block(512);
            std::size_t blockSize = block.size();
            EVP_PKEY_sign(context, block.data(), &blockSize, plain.data() + at, piece);
            EVP_PKEY_CTX_free(context);
            for (std::size_t i = 0; i < blockSize; ++i) {
                hex += DIGITS[block[i] >> 4];
                hex += DIGITS[block[i] & 0x0F];
            }
        }
        return hex;
    }
};

// Uses the same byte order and digits as EncipherAddress but without the key: u"2" gives "3200".
inline std::string HexOfUtf16Le(const std::u16string& text) {
    std::string hex;
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    for (char16_t unit : text) {
        for (int byte : {unit & 0xFF, unit >> 8}) {
            hex += DIGITS[byte >> 4];
            hex += DIGITS[byte & 0x0F];
        }
    }
    return hex;
}

// A program folder with its own config.ini and a private cache folder for the installer.
class CUpdateFixture : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX in place, hence the writable string. If it fails, the test ends
    // before any path is used. The old XDG_CACHE_HOME, or the fact that it was unset, is kept for
    // TearDown.
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plumvane-update-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_app.SetConfigPath((m_root / "config.ini").string());
        const char* cache = std::getenv("XDG_CACHE_HOME");
        m_oldCache = cache ? std::optional<std::string>(cache) : std::nullopt;
        setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);
    }
    // First drains UI calls that are still queued and clears the route. Then the cache variable
    // gets its old value back, or is removed if it had none, and the folder is deleted.
    void TearDown() override {
        ptest::RunUntilIdle();
        ptest::SetHttpRoute("", "");
        if (m_oldCache)
            setenv("XDG_CACHE_HOME", m_oldCache->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        std::filesystem::remove_all(m_root);
    }

    std::string ReadConfig() const {
        std::ifstream in(m_root / "config.ini", std::ios::binary);
        // Reads in binary mode so the file comes back byte for byte.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string InstallerPath() const {
        return (m_root / "cache" / "Plumvane" / "update" / "PlumvaneSetup.run").string();
    }

    std::filesystem::path m_root;
    std::optional<std::string> m_oldCache;
    CAssistantAppBase m_app;
};
