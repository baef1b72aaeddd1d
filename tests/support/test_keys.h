#pragma once

// The fixed keys and certificates in tests/support/keys/ (its README.md tells how they were
// made): read from there, since making RSA keys costs seconds in every test process.

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <iterator>
#include <string>

namespace testkeys {

inline constexpr char PUBLISHER_KEY[] = "publisher_rsa4096.pem";
inline constexpr char STRANGER_KEY[] = "stranger_rsa4096.pem";
inline constexpr char CA_CERTIFICATE[] = "test_ca_cert.pem";
inline constexpr char SERVER_KEY[] = "server_key.pem";
inline constexpr char SERVER_CERTIFICATE[] = "server_cert.pem";

inline std::string GetKeyPath(const std::string& name) {
    return std::string(PLUMVANE_TEST_KEYS_DIR) + "/" + name;
}

// The private key of the named file, for the caller to free; nullptr (and a failed test) when
// the file is missing or holds no key.
inline EVP_PKEY* LoadPrivateKey(const std::string& name) {
    std::ifstream in(GetKeyPath(name), std::ios::binary);
    const std::string pem(std::istreambuf_iterator<char>(in), {});
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (key == nullptr)
        ADD_FAILURE() << "no private key in " << GetKeyPath(name);
    return key;
}

} // namespace testkeys
