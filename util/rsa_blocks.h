#pragma once

#include <cstdint>
#include <string>
#include <vector>

// RSA public-key decryption of data longer than one block: the update document carries its
// download address encrypted with the publisher's private key (PKCS #1 v1.5, block type 1), in
// blocks of the program key's size.

// The program's key is 4096 bits, so every block is 512 bytes.
constexpr std::size_t SIZE_RSA_BLOCK = 512;

// Decrypts one block with the PEM public key ("-----BEGIN PUBLIC KEY-----"). Empty on any
// failure (unreadable key, wrong key, bad padding).
std::vector<std::uint8_t> RsaPublicDecrypt(const std::string& pemKey,
                                           const std::vector<std::uint8_t>& block);

// Decrypts the input block by block and joins the plain blocks in order. All or nothing: an
// empty input, an input that is not whole blocks, or any block that fails gives empty bytes, so
// a damaged or spliced cipher never yields a shorter or recombined plain text.
std::vector<std::uint8_t> RsaPublicDecryptBlocks(const std::string& pemKey,
                                                 const std::vector<std::uint8_t>& cipher);
