#!/usr/bin/python3
"""An independent reading of Zelvora's format 2, written from its byte layout
with Debian's python3-cryptography (AES-GCM, HMAC, HKDF) and python3-argon2
(Argon2id), for the known-answer tests: it makes files for Zelvora to read and
reads the files Zelvora makes.

    format2_reference.py seal   KEY SALT_HEX NONCE_HEX C M T P TEXTFLAG < plain > sealed
    format2_reference.py open   KEY < sealed > plain     (exit 1 with a reason on stderr)
    format2_reference.py argon2 KEY SALT_HEX M T P        (the 32-byte Argon2id result, hex)
    format2_reference.py vectors > tests/data/format2/format2_kat.vec
                                                          (the known answers the C++ tests read)

KEY is the key text; its UTF-8 bytes are the password.
"""
import struct
import sys
import zlib

from argon2.low_level import Type, hash_secret_raw
from cryptography.hazmat.primitives import hashes, hmac
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDFExpand

MAGIC = b"\x89DVP\r\n\x1a\nZELVORA2"


def argon2id(password, salt, m, t, p):
    return hash_secret_raw(password, salt, time_cost=t, memory_cost=m, parallelism=p,
                           hash_len=32, type=Type.ID, version=19)


def keys(ikm, header68):
    h = hmac.HMAC(header68, hashes.SHA256())
    h.update(ikm)
    prk = h.finalize()
    header_key = HKDFExpand(hashes.SHA256(), 32, b"zelvora 2 header").derive(prk)
    data_key = HKDFExpand(hashes.SHA256(), 32, b"zelvora 2 data").derive(prk)
    return header_key, data_key


def nonce(i, last):
    return struct.pack(">Q", i) + b"\x00\x00\x00" + (b"\x01" if last else b"\x00")


def seal(password, salt, file_nonce, c, m, t, p, text, plain):
    head = MAGIC + bytes([2, 1, 1 if text else 0, 0]) + struct.pack("<IIII", c, m, t, p)
    head += salt + file_nonce
    header_key, data_key = keys(argon2id(password, salt, m, t, p), head)
    h = hmac.HMAC(header_key, hashes.SHA256())
    h.update(head)
    head += h.finalize()
    head += struct.pack("<I", zlib.crc32(head) & 0xFFFFFFFF)
    gcm = AESGCM(data_key)
    chunks = [plain[i:i + c] for i in range(0, len(plain), c)] or [b""]
    if len(plain) > 0 and len(plain) % c == 0:
        pass  # a non-zero multiple of C ends with a full chunk
    out = [head]
    for i, chunk in enumerate(chunks):
        last = i == len(chunks) - 1
        if last:
            chunk += b"\x80" + b"\x00" * (15 - len(chunk) % 16)
        out.append(gcm.encrypt(nonce(i, last), chunk, None))
    return b"".join(out)


def open_(password, data):
    if len(data) < 136 or len(data) % 16 != 8 or data[:16] != MAGIC:
        raise ValueError("not a complete format 2 file")
    head = data[:104]
    if struct.unpack("<I", head[100:104])[0] != zlib.crc32(head[:100]) & 0xFFFFFFFF:
        raise ValueError("header damaged")
    if head[16] != 2 or head[17] != 1 or head[18] & 0xFE or head[19]:
        raise ValueError("unknown header")
    c, m, t, p = struct.unpack("<IIII", head[20:36])
    header_key, data_key = keys(argon2id(password, head[36:52], m, t, p), head[:68])
    h = hmac.HMAC(header_key, hashes.SHA256())
    h.update(head[:68])
    h.verify(head[68:100])
    gcm = AESGCM(data_key)
    rest = data[104:]
    out = []
    i = 0
    while len(rest) > c + 32:
        out.append(gcm.decrypt(nonce(i, False), rest[:c + 16], None))
        rest = rest[c + 16:]
        i += 1
    last = gcm.decrypt(nonce(i, True), rest, None)
    end = len(last.rstrip(b"\x00"))
    if end == 0 or last[end - 1] != 0x80 or len(last) - end > 15:
        raise ValueError("bad padding")
    out.append(last[:end - 1])
    return head[18] & 1, b"".join(out)


# The known answers: fixed salts and nonces, chunk lengths around a small C so
# that every way a plaintext can end against the chunks is there (empty, inside
# the first padding block, a whole block, one short of a chunk, a whole chunk,
# one past it, two chunks), with and without the text flag, under small Argon2
# settings so a test derives in milliseconds; and two under the settings the
# program writes, with its real C, to pin those down as well.
SMALL_C = 64
VECTOR_LENGTHS = [0, 1, 15, 16, SMALL_C - 1, SMALL_C, SMALL_C + 1, 2 * SMALL_C]
WRITTEN = (4000000, 65536, 3, 4)


def pattern(n, seed):
    return bytes((i * 131 + seed * 29 + 7) & 0xFF for i in range(n))


def text_of_length(n):
    """UTF-8 text of exactly n bytes: Chinese where a whole character fits."""
    out = b""
    source = "密钥 Zelvora 格式二，正文。"
    i = 0
    while len(out) < n:
        ch = source[i % len(source)].encode("utf-8")
        out += ch if len(out) + len(ch) <= n else b"x"
        i += 1
    return out


def vector_cases():
    salt_a = bytes(range(0x00, 0x10))
    salt_b = bytes(range(0xA0, 0xB0))
    for n in VECTOR_LENGTHS:
        yield ("correct horse", salt_a, bytes(range(0xF0, 0x100)), (SMALL_C, 64, 1, 2), 0,
               pattern(n, n))
    for n in VECTOR_LENGTHS:
        yield ("密钥 key 二", salt_b, bytes(range(0x30, 0x40)), (SMALL_C, 32, 2, 1), 1,
               text_of_length(n))
    yield ("correct horse", salt_a, bytes(range(0x50, 0x60)), WRITTEN, 0, b"")
    yield ("密钥 key 二", salt_b, bytes(range(0x60, 0x70)), WRITTEN, 1, text_of_length(1))


def write_vectors(out):
    out.write("""# Format 2 known answers, made by tests/tools/make-format2-vectors.sh, which runs
# `/usr/bin/python3 tests/tools/format2_reference.py vectors`: an implementation of
# its own in Python on Debian's python3-cryptography (AES-GCM, HMAC, HKDF) and
# python3-argon2 (Argon2id), sharing no code with the program. Every vector was
# read back by that implementation before it was written here. Do not edit by
# hand: run the script again.
#
# [Seal]: Key (the password's UTF-8 bytes, hex), Salt, Nonce, ChunkSize,
# MemoryKiB, Passes, Lanes, Text (the flag), Plaintext and Sealed (the whole
# file), all bytes as lower-case hexadecimal.
""")
    out.write("\n[Seal]\n")
    for key, salt, file_nonce, (c, m, t, p), text, plain in vector_cases():
        password = key.encode("utf-8")
        sealed = seal(password, salt, file_nonce, c, m, t, p, text, plain)
        flag, back = open_(password, sealed)
        if back != plain or flag != text:
            raise AssertionError("a vector does not read back")
        out.write(f"\n# key {key!r}, {len(plain)} bytes\n")
        out.write(f"Key = {password.hex()}\nSalt = {salt.hex()}\nNonce = {file_nonce.hex()}\n")
        out.write(f"ChunkSize = {c}\nMemoryKiB = {m}\nPasses = {t}\nLanes = {p}\n")
        out.write(f"Text = {text}\nPlaintext = {plain.hex()}\nSealed = {sealed.hex()}\n")


def main():
    cmd = sys.argv[1]
    if cmd == "vectors":
        write_vectors(sys.stdout)
        return 0
    password = sys.argv[2].encode("utf-8")
    if cmd == "seal":
        salt, file_nonce = bytes.fromhex(sys.argv[3]), bytes.fromhex(sys.argv[4])
        c, m, t, p, text = (int(x) for x in sys.argv[5:10])
        sys.stdout.buffer.write(seal(password, salt, file_nonce, c, m, t, p, text,
                                     sys.stdin.buffer.read()))
    elif cmd == "open":
        try:
            _, plain = open_(password, sys.stdin.buffer.read())
        except Exception as e:  # noqa: BLE001 - any refusal is the answer
            print(f"refused: {type(e).__name__} {e}", file=sys.stderr)
            return 1
        sys.stdout.buffer.write(plain)
    elif cmd == "argon2":
        salt = bytes.fromhex(sys.argv[3])
        m, t, p = (int(x) for x in sys.argv[4:7])
        print(argon2id(password, salt, m, t, p).hex())
    return 0


if __name__ == "__main__":
    sys.exit(main())
