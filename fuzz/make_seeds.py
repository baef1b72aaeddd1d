#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz drivers into corpus/<driver>/.

Every seed is built here byte by byte, so the corpus holds nothing made by another program.
Run it again after changing a seed; the files it writes are committed.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(driver, name, data):
    folder = os.path.join(HERE, "corpus", driver)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def json_seeds():
    write("json_document", "object", '{"name":"宋体","ver":3,"size":1.5e3,"secs":[{"file":"a"}]}')
    write("json_document", "array", '[{"img":"a.png","price":12},null,true,"x",-0,1e400]')
    write("json_document", "comments", '// note\n{"a":{"b":[0,1,{"c":"\\u5b8b"}]},}/* end */ tail')
    write("json_document", "numbers", '[9223372036854775808,-9223372036854775809,2147483648,"12ab"]')
    write("json_document", "deep", "[" * 40 + "]" * 40)


def record_seeds():
    write("stored_records", "course",
          '{"secs":[{"file":"/v/a.mp4","name":"一","word":"讲"},{"name":"二"},"x",[1]]}')
    write("stored_records", "round",
          '{"day":1765500000,"imgs":[{"img":"p.png","name":"奖","price":"12.5"},'
          '{"price":-3}],"index":2,"msg":"备注","name":"第二轮"}')
    write("stored_records", "image_set",
          '{"main":"/p/main.jpg","one":"","two":"/p/2.mp4","three":3,"four":null}')
    write("stored_records", "scalar", "12")


def ini_seeds():
    write("ini_file", "config", "\ufeff[sys]\r\nbg_image = \"/p/bg.png\"\r\nmodel=5\r\n; note\r\n")
    write("ini_file", "sections", "model=1\n[ other ]\nmodel=2\n[SYS\nMODEL = ' 3 '\n[sys]\nx")
    write("ini_file", "empty", "")


def update_seeds():
    write("update_document", "offer",
          '{"name":"Plumvane","ver":2,"verns":"31002e003200","day":"2026年12月9日 10时30分","size":1572864,'
          '"url":"00ff","md5":"d41d8cd98f00b204e9800998ecf8427e","body":"修复;  ;加快启动;"}')
    write("update_document", "dates",
          '{"ver":"9","day":"2026/2/30 25:61","size":-1,"verns":"zz","body":";;"}')


def wav(fmt_tag=1, channels=1, rate=8000, bits=16, samples=b"\x00\x01\x02\x03", extra=b"",
        block=None, fmt_extra=b""):
    block = block if block is not None else channels * bits // 8
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * block, block, bits) + fmt_extra
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra
    chunks += b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def wav_seeds():
    write("wav", "mono16", wav())
    write("wav", "stereo8", wav(channels=2, bits=8, samples=b"\x80\x7f\x80"))
    # An odd-length chunk before the samples is padded to an even length.
    write("wav", "padded", wav(extra=b"LIST" + struct.pack("<I", 3) + b"abc\x00"))
    # A data chunk that claims more samples than the file holds.
    write("wav", "short", wav()[:-2])
    # The codecs beyond 8- and 16-bit PCM that a system player plays.
    write("wav", "float", wav(fmt_tag=3, bits=32, fmt_extra=struct.pack("<H", 0),
                              samples=struct.pack("<4f", 0.5, -0.5, 0.25, -1.0)))
    write("wav", "pcm24", wav(bits=24, samples=bytes(range(12))))
    guid_tail = bytes([0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71])
    write("wav", "extensible51", wav(
        fmt_tag=0xFFFE, channels=6, rate=48000,
        fmt_extra=struct.pack("<HHII", 22, 16, 0x3F, 1) + guid_tail, samples=bytes(range(240)) * 2))
    ima_block = struct.pack("<hBB", 0, 0, 0) + bytes(range(252))
    write("wav", "ima_adpcm", wav(fmt_tag=0x11, bits=4, block=256,
                                  fmt_extra=struct.pack("<HH", 2, 505), samples=ima_block))
    ms_coefs = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]
    ms_extra = struct.pack("<HHH", 32, 500, 7) + b"".join(struct.pack("<hh", *c) for c in ms_coefs)
    ms_block = struct.pack("<BhhH", 0, 16, 0, 0) + bytes(range(249))
    write("wav", "ms_adpcm", wav(fmt_tag=2, bits=4, block=256, fmt_extra=ms_extra,
                                 samples=ms_block))
    write("wav", "mulaw", wav(fmt_tag=7, bits=8, samples=bytes(range(0, 256, 16))))
    mp3_frame = bytes([0xFF, 0xFB, 0x90, 0x64]) + bytes(413)
    write("wav", "mp3", wav(fmt_tag=0x55, rate=44100, bits=0, block=1,
                            fmt_extra=struct.pack("<HHIHHH", 12, 1, 2, 417, 1, 1393),
                            samples=mp3_frame * 2))


def png(width, height, exif=None):
    rows = b"".join(b"\x00" + b"\x20\x40\x60" * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    orientation = png_chunk(b"eXIf", exif) if exif is not None else b""
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + orientation
            + png_chunk(b"IDAT", zlib.compress(rows)) + png_chunk(b"IEND", b""))


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def exif_block(orientation, big_endian=False):
    # A TIFF-structured EXIF block whose first directory holds one entry, the orientation.
    order = ">" if big_endian else "<"
    return ((b"MM" if big_endian else b"II") + struct.pack(order + "HI", 42, 8)
            + struct.pack(order + "HHHIHHI", 1, 0x0112, 3, 1, orientation, 0, 0))


def webp(width, height, exif=None):
    # A lossless WebP of one colour: each of the five prefix codes has a single symbol, so the
    # pixels take no bits at all. With an EXIF block, the extended layout that carries it.
    bits = [(0x2F, 8), (width - 1, 14), (height - 1, 14), (0, 1), (0, 3)]
    bits += [(0, 1), (0, 1), (0, 1)]  # no transform, no colour cache, no meta prefix codes
    for symbol in (0x40, 0x20, 0x60, 0xFF, 0):  # green, red, blue, alpha, distance
        bits += [(1, 1), (0, 1), (1, 1), (symbol, 8)]
    value, count = 0, 0
    for field, width_bits in bits:
        value |= field << count
        count += width_bits
    vp8l = value.to_bytes((count + 7) // 8, "little")

    def chunk(kind, body):
        return kind + struct.pack("<I", len(body)) + body + b"\x00" * (len(body) % 2)
    body = chunk(b"VP8L", vp8l)
    if exif is not None:
        canvas = struct.pack("<I", width - 1)[:3] + struct.pack("<I", height - 1)[:3]
        body = chunk(b"VP8X", b"\x08\x00\x00\x00" + canvas) + body + chunk(b"EXIF", exif)
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WEBP" + body


def bmp(width, height):
    row = (width * 3 + 3) // 4 * 4
    pixels = b"\x40" * (row * height)
    return (b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
            + pixels)


def gif(frames):
    # 2 x 2 logical screen, a two-colour global table; each frame is a 1 x 1 image whose LZW
    # data (minimum code size 2) is clear, index 0, end.
    out = b"GIF89a" + struct.pack("<HHBBB", 2, 2, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff"
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for i in range(frames):
        out += b"\x21\xf9\x04\x00" + struct.pack("<H", 5) + b"\x00\x00"
        out += b"\x2c" + struct.pack("<HHHHB", i % 2, 0, 1, 1, 0)
        out += b"\x02\x02\x44\x01\x00"
    return out + b"\x3b"


def jpeg():
    # An 8 x 8 grey baseline JPEG: one quantisation table of ones, one-code Huffman tables (DC
    # difference category 0, AC end of block), so the scan is the two bits "00".
    def segment(marker, body):
        return b"\xff" + marker + struct.pack(">H", len(body) + 2) + body
    dqt = segment(b"\xdb", b"\x00" + b"\x01" * 64)
    sof = segment(b"\xc0", b"\x08" + struct.pack(">HH", 8, 8) + b"\x01\x01\x11\x00")
    one_code = b"\x01" + b"\x00" * 15 + b"\x00"
    dht = segment(b"\xc4", b"\x00" + one_code + b"\x10" + one_code)
    sos = segment(b"\xda", b"\x01\x01\x00\x00\x3f\x00")
    return b"\xff\xd8" + dqt + sof + dht + sos + b"\x3f" + b"\xff\xd9"


def picture_seeds():
    write("picture", "tiny.png", png(3, 2))
    write("picture", "tiny.bmp", bmp(3, 2))
    write("picture", "still.gif", gif(1))
    write("picture", "anim.gif", gif(3))
    write("picture", "grey.jpg", jpeg())
    # Photos turned by the orientation their EXIF chunk gives.
    write("picture", "portrait.png", png(3, 2, exif_block(6)))
    write("picture", "portrait.webp", webp(3, 2, exif_block(8, big_endian=True)))


if __name__ == "__main__":
    json_seeds()
    record_seeds()
    ini_seeds()
    update_seeds()
    wav_seeds()
    picture_seeds()
