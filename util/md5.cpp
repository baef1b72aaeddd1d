/*
 * Computes MD5 digests through functions reached via LoadCryptoLibrary: StartMd5 makes and
 * initializes a context, bytes are fed with digestUpdate, and FinishHex finalizes and formats; a
 * failing library step gives the empty text.
 */
#include "util/md5.h"

#include "util/crypto_library.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <memory>

namespace {

struct CDigestDeleter {
    // Only contexts made by StartMd5 reach here, and StartMd5 makes none when LoadCryptoLibrary
    // returns null.
    void operator()(EVP_MD_CTX* context) const { LoadCryptoLibrary()->mdContextFree(context); }
};
using CDigestPtr = std::unique_ptr<EVP_MD_CTX, CDigestDeleter>;

struct CFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string FinishHex(EVP_MD_CTX* context) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (LoadCryptoLibrary()->digestFinal(context, digest.data(), &length) != 1)
        return {};
    // Two digits per byte, high half first: byte 0xA5 gives "A5", so a 16-byte MD5 gives 32
    // digits.
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += DIGITS[digest[i] >> 4];
        hex += DIGITS[digest[i] & 0x0F];
    }
    return hex;
}

CDigestPtr StartMd5() {
    const CCryptoLibrary* crypto = LoadCryptoLibrary();
    if (crypto == nullptr)
        return nullptr;
    CDigestPtr context(crypto->mdContextNew());
    if (context && crypto->digestInit(context.get(), crypto->md5(), nullptr) != 1)
        context.reset();
    return context;
}

} // namespace

std::string ComputeMd5Hex(const std::vector<std::uint8_t>& bytes) {
    CDigestPtr context = StartMd5();
    if (!context ||
        LoadCryptoLibrary()->digestUpdate(context.get(), bytes.data(), bytes.size()) != 1)
        return {};
    return FinishHex(context.get());
}

std::string ComputeFileMd5Hex(const std::string& path) {
    CDigestPtr context = StartMd5();
    if (!context)
        return {};
    // A file that fails to open skips reading, and the untouched context finishes as the digest of
    // empty content.
    std::unique_ptr<std::FILE, CFileCloser> file(std::fopen(path.c_str(), "rbe"));
    if (file) {
        std::array<unsigned char, 64 * 1024> chunk{};
        size_t got = 0;
        while ((got = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0)
            if (LoadCryptoLibrary()->digestUpdate(context.get(), chunk.data(), got) != 1)
                return {};
        // A read error part-way counts as unreadable: the whole content is unknown.
        if (std::ferror(file.get()))
            return ComputeMd5Hex({});
    }
    return FinishHex(context.get());
}
