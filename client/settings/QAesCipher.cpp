/*
 * Encrypts and decrypts whole byte arrays with AES. A call checks key and iv, expands the key
 * once, and then combines the 16-byte blocks of text with the block cipher as the mode asks. The
 * round functions change a block in place through the state pointer, which cipher and invCipher
 * set for the length of one block, so one object must not run two operations at the same time.
 * Encryption pads first; decryption returns the padding still attached, and stripPadding takes it
 * off when given the same scheme.
 */
#include "settings/QAesCipher.h"

namespace {

struct KeyShape
{
    int nk;
    int keyLength;
    int nr;
};

// Maps the key size to key words, key bytes and rounds; the byte count is four times the words and
// the rounds are the words plus six, so 8 words give 32 bytes and 14 rounds. Any number other than
// Aes192 or Aes256 counts as AES-128.
KeyShape keyShape(int keySize)
{
    switch (keySize) {
    case QAesCipher::Aes192:
        return {6, 24, 12};
    case QAesCipher::Aes256:
        return {8, 32, 14};
    default:
        return {4, 16, 10};
    }
}

// As many bytes as the shorter operand has.
QByteArray xorBytes(const QByteArray& a, const QByteArray& b)
{
    const int length = qMin(a.size(), b.size());
    // May start uninitialized because the loop writes every byte of it.
    QByteArray out(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) {
        out[i] = static_cast<char>(a[i] ^ b[i]);
    }
    return out;
}

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
quint8 gmul(quint8 a, quint8 b)
{
    quint8 product = 0;
    while (b != 0) {
        if (b & 1) {
            product ^= a;
        }
        // Doubles a in the field: when the top bit is about to be shifted out, 0x1b folds it back
        // in. For gmul(0x80, 2) the first pass adds nothing and turns a into 0x1b, and the second
        // adds that, giving 0x1b.
        a = static_cast<quint8>((a & 0x80) ? (a << 1) ^ 0x1b : a << 1);
        b >>= 1;
    }
    return product;
}

} // namespace

// clang-format off
const quint8 QAesCipher::sbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

// The inverse of sbox, so that rsbox[sbox[x]] == x for every byte; a change to one table without
// the other would break decryption.
const quint8 QAesCipher::rsbox[256] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
    0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
    0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
    0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
    0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
    0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
    0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
    0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
    0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
    0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85, 0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
    0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
    0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
    0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
    0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
    0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
    0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d,
};

// Indexed by i / nk in keyExpansion. As i starts at nk, entry 0 is not read; AES-128 goes
// furthest, up to entry 10 at i = 40.
const quint8 QAesCipher::rcon[11] = {0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};
// clang-format on

QAesCipher::QAesCipher(int keySize, int operationMode, int padding)
    : QObject(nullptr), keySize(keySize), operationMode(operationMode), padding(padding),
      nk(keyShape(keySize).nk), keyLength(keyShape(keySize).keyLength), nr(keyShape(keySize).nr)
{
}

// One-shot form: the settings live in a temporary object, so nothing carries over between calls.
QByteArray QAesCipher::encrypt(int keySize, int operationMode, const QByteArray& data,
                               const QByteArray& key, const QByteArray& iv, int padding)
{
    QAesCipher aes(keySize, operationMode, padding);
    return aes.encrypt(data, key, iv);
}

// One-shot form of the member decrypt. The padding number has no effect on the result; the caller
// passes it to stripPadding afterwards.
QByteArray QAesCipher::decrypt(int keySize, int operationMode, const QByteArray& data,
                               const QByteArray& key, const QByteArray& iv, int padding)
{
    QAesCipher aes(keySize, operationMode, padding);
    return aes.decrypt(data, key, iv);
}

// Every mode encrypts the padded text, CFB and OFB included, so the output is a whole number of
// blocks. An unknown mode falls through to an empty result, just as a rejected key does.
QByteArray QAesCipher::encrypt(const QByteArray& data, const QByteArray& key, const QByteArray& iv)
{
    if (!acceptsKeyAndIv(key, iv)) {
        return QByteArray();
    }
    const QByteArray expandedKey = keyExpansion(key);
    const QByteArray aligned = padded(data);
    // Divides without remainder, since padded returns a multiple of 16 bytes; empty data under
    // zero padding gives no blocks and an empty result.
    const int blocks = aligned.size() / blockLength;
    QByteArray out;

    switch (operationMode) {
    case Ecb:
        for (int k = 0; k < blocks; ++k) {
            out.append(cipher(block(aligned, k), expandedKey));
        }
        break;
    case Cbc: {
        // Each plaintext block is mixed with the ciphertext block before it, the first one with
        // iv, so equal plaintext blocks come out different.
        QByteArray chain = iv;
        for (int k = 0; k < blocks; ++k) {
            chain = cipher(xorBytes(block(aligned, k), chain), expandedKey);
            out.append(chain);
        }
        break;
    }
    case Cfb: {
        // The previous ciphertext block is encrypted and XORed onto the plaintext; the result is
        // both output and next feedback.
        QByteArray feedback = iv;
        for (int k = 0; k < blocks; ++k) {
            feedback = xorBytes(block(aligned, k), cipher(feedback, expandedKey));
            out.append(feedback);
        }
        break;
    }
    case Ofb:
        out = xorBytes(aligned, ofbKeyStream(expandedKey, iv, aligned.size()));
        break;
    default:
        break;
    }
    return out;
}

// Undoes encrypt for the same key, iv and mode. Empty data passes the length test and also gives
// an empty result, so the caller can't tell it from a rejection.
QByteArray QAesCipher::decrypt(const QByteArray& data, const QByteArray& key, const QByteArray& iv)
{
    if (!acceptsKeyAndIv(key, iv) || data.size() % blockLength != 0) {
        return QByteArray();
    }
    const QByteArray expandedKey = keyExpansion(key);
    const int blocks = data.size() / blockLength;
    QByteArray out;

    switch (operationMode) {
    case Ecb:
        for (int k = 0; k < blocks; ++k) {
            out.append(invCipher(block(data, k), expandedKey));
        }
        break;
    case Cbc: {
        QByteArray chain = iv;
        for (int k = 0; k < blocks; ++k) {
            const QByteArray in = block(data, k);
            out.append(xorBytes(invCipher(in, expandedKey), chain));
            // The chain is the ciphertext block as read, not the decrypted one, which is why it is
            // kept in a variable of its own.
            chain = in;
        }
        break;
    }
    case Cfb: {
        QByteArray feedback = iv;
        for (int k = 0; k < blocks; ++k) {
            const QByteArray in = block(data, k);
            // CFB runs the forward cipher here too: decryption has to rebuild the same mask that
            // encryption XORed on.
            out.append(xorBytes(in, cipher(feedback, expandedKey)));
            feedback = in;
        }
        break;
    }
    case Ofb:
        // XOR with the same key stream undoes itself, so this is the same step as in encrypt.
        out = xorBytes(data, ofbKeyStream(expandedKey, iv, data.size()));
        break;
    default:
        break;
    }
    return out;
}

// Needs the scheme that encrypt was given. For Pkcs7 and Iso, data without recognizable padding
// comes back unchanged rather than as an error.
QByteArray QAesCipher::stripPadding(const QByteArray& data, int padding)
{
    if (data.isEmpty()) {
        return data;
    }
    switch (padding) {
    case Zero: {
        // Zero padding records no length, so zeros that ended the plaintext itself are dropped
        // too, and a text of zeros alone becomes empty.
        int length = data.size();
        while (length > 0 && data[length - 1] == '\0') {
            --length;
        }
        return data.left(length);
    }
    case Pkcs7: {
        // The last byte is the count: 16 bytes ending in 0x05 return their first 11. Read as
        // signed, a byte from 0x80 up is negative and fails the range test, as 0 does.
        const int n = static_cast<qint8>(data[data.size() - 1]);
        if (n >= 1 && n <= data.size()) {
            return data.left(data.size() - n);
        }
        return data;
    }
    case Iso: {
        // Skips the zeros from the end and expects the 0x80 marker before them: 41 80 00 00
        // returns 41. The cast in the comparison matters where char is signed, as the marker would
        // otherwise read as -128.
        int last = data.size() - 1;
        while (last >= 0 && data[last] == '\0') {
            --last;
        }
        if (last >= 0 && static_cast<quint8>(data[last]) == 0x80) {
            return data.left(last);
        }
        return data;
    }
    default:
        return data;
    }
}

// Derives one 16-byte round key for each of the nr + 1 uses of addRoundKey. AES-256 makes 60
// words, 240 bytes, of which the first 32 are the key itself.
QByteArray QAesCipher::keyExpansion(const QByteArray& key) const
{
    // encrypt and decrypt have already checked the length; this covers a direct call.
    if (key.size() != keyLength) {
        return QByteArray();
    }
    QByteArray expanded = key;
    const int words = nb * (nr + 1);
    for (int i = nk; i < words; ++i) {
        quint8 word[4];
        for (int j = 0; j < 4; ++j) {
            word[j] = static_cast<quint8>(expanded[(i - 1) * 4 + j]);
        }
        if (i % nk == 0) {
            // Kept because word[0] is overwritten before the rotation needs it: the bytes a, b, c,
            // d become the substitutes of b, c, d, a, with the round constant XORed onto the
            // first.
            const quint8 first = word[0];
            word[0] = static_cast<quint8>(sbox[word[1]] ^ rcon[i / nk]);
            word[1] = sbox[word[2]];
            word[2] = sbox[word[3]];
            word[3] = sbox[first];
        } else if (keySize == Aes256 && i % nk == 4) {
            // AES-256 substitutes once more halfway through each group of eight words, at i = 12,
            // 20 and so on up to 52, without rotation or constant.
            for (quint8& byte : word) {
                byte = sbox[byte];
            }
        }
        // The new word is the one nk places back XORed with the word just prepared, so the words
        // have to be made in order.
        for (int j = 0; j < 4; ++j) {
            expanded.append(static_cast<char>(expanded[(i - nk) * 4 + j] ^ word[j]));
        }
    }
    return expanded;
}

bool QAesCipher::acceptsKeyAndIv(const QByteArray& key, const QByteArray& iv) const
{
    if (key.size() != keyLength) {
        return false;
    }
    // ECB has no chaining and ignores iv, whatever its length; any other mode number demands
    // exactly 16 bytes.
    return operationMode == Ecb || iv.size() == blockLength;
}

QByteArray QAesCipher::padded(const QByteArray& data) const
{
    // Bytes missing to the next block boundary: 13 bytes of data give 3, and 16 give 0.
    const int n = (blockLength - data.size() % blockLength) % blockLength;
    switch (padding) {
    case Pkcs7: {
        // Aligned data gets a whole block of padding, so that the last byte is a count in every
        // case.
        const int count = n == 0 ? blockLength : n;
        return data + QByteArray(count, static_cast<char>(count));
    }
    case Iso: {
        // Always a marker, a whole block of padding for aligned data: without one, data that
        // ends in 0x80 and zeros could not be told from padding.
        const int count = n == 0 ? blockLength : n;
        return data + '\x80' + QByteArray(count - 1, '\0');
    }
    default:
        // Adds nothing to aligned or empty data.
        return data + QByteArray(n, '\0');
    }
}

QByteArray QAesCipher::block(const QByteArray& text, int index) const
{
    // Block 2 is bytes 32 to 47. The callers keep the index below the block count, so the piece is
    // a full 16 bytes.
    return text.mid(index * blockLength, blockLength);
}

// Encrypts iv, then each result again, until length is covered. It makes at least one block even
// for length 0; xorBytes cuts off the surplus.
QByteArray QAesCipher::ofbKeyStream(const QByteArray& expandedKey, const QByteArray& iv, int length)
{
    QByteArray stream = cipher(iv, expandedKey);
    while (stream.size() < length) {
        stream.append(cipher(stream.right(blockLength), expandedKey));
    }
    return stream;
}

QByteArray QAesCipher::cipher(const QByteArray& in, const QByteArray& expandedKey)
{
    QByteArray out = in;
    // data() gives out a buffer of its own, so the in-place rounds leave the caller's block
    // unchanged.
    state = reinterpret_cast<quint8*>(out.data());
    addRoundKey(0, expandedKey);
    for (int round = 1; round < nr; ++round) {
        subBytes();
        shiftRows();
        mixColumns();
        addRoundKey(round, expandedKey);
    }
    // The last round leaves out mixColumns, and invCipher relies on that.
    subBytes();
    shiftRows();
    addRoundKey(nr, expandedKey);
    state = nullptr;
    return out;
}

// Takes the steps of cipher back from the last round key to the first. The round key has to come
// off before invMixColumns, because cipher added it after mixing.
QByteArray QAesCipher::invCipher(const QByteArray& in, const QByteArray& expandedKey)
{
    QByteArray out = in;
    state = reinterpret_cast<quint8*>(out.data());
    addRoundKey(nr, expandedKey);
    for (int round = nr - 1; round > 0; --round) {
        invShiftRows();
        invSubBytes();
        addRoundKey(round, expandedKey);
        invMixColumns();
    }
    invShiftRows();
    invSubBytes();
    addRoundKey(0, expandedKey);
    state = nullptr;
    return out;
}

void QAesCipher::addRoundKey(int round, const QByteArray& expandedKey)
{
    // Round 14 of AES-256 starts at byte 224 and uses the last 16 of 240. XOR is its own inverse,
    // so both directions share this method.
    const int offset = round * blockLength;
    for (int i = 0; i < blockLength; ++i) {
        state[i] ^= static_cast<quint8>(expandedKey[offset + i]);
    }
}

void QAesCipher::subBytes()
{
    for (int i = 0; i < blockLength; ++i) {
        state[i] = sbox[state[i]];
    }
}

void QAesCipher::invSubBytes()
{
    for (int i = 0; i < blockLength; ++i) {
        state[i] = rsbox[state[i]];
    }
}

// Byte i sits in row i mod 4, column i div 4; row r turns left by r columns.
void QAesCipher::shiftRows()
{
    // Row 0 stays as it is. The copy is needed because the row is overwritten while it is still
    // being read: in row 1, byte 1 takes the value of byte 5.
    for (int row = 1; row < 4; ++row) {
        quint8 shifted[4];
        for (int column = 0; column < nb; ++column) {
            shifted[column] = state[row + 4 * ((column + row) % nb)];
        }
        for (int column = 0; column < nb; ++column) {
            state[row + 4 * column] = shifted[column];
        }
    }
}

// Turns row r right by r columns: in row 1, byte 1 goes back to byte 5.
void QAesCipher::invShiftRows()
{
    for (int row = 1; row < 4; ++row) {
        quint8 shifted[4];
        for (int column = 0; column < nb; ++column) {
            shifted[(column + row) % nb] = state[row + 4 * column];
        }
        for (int column = 0; column < nb; ++column) {
            state[row + 4 * column] = shifted[column];
        }
    }
}

// Multiplies each column by a fixed matrix over the field, where addition is XOR. The column 01 00
// 00 00 becomes 02 01 01 03.
void QAesCipher::mixColumns()
{
    for (int column = 0; column < nb; ++column) {
        quint8* c = state + 4 * column;
        // Copied first, since all four results need the old values.
        const quint8 a0 = c[0], a1 = c[1], a2 = c[2], a3 = c[3];
        c[0] = static_cast<quint8>(gmul(a0, 2) ^ gmul(a1, 3) ^ a2 ^ a3);
        c[1] = static_cast<quint8>(a0 ^ gmul(a1, 2) ^ gmul(a2, 3) ^ a3);
        c[2] = static_cast<quint8>(a0 ^ a1 ^ gmul(a2, 2) ^ gmul(a3, 3));
        c[3] = static_cast<quint8>(gmul(a0, 3) ^ a1 ^ a2 ^ gmul(a3, 2));
    }
}

// Uses the inverse matrix of mixColumns, so 02 01 01 03 turns back into 01 00 00 00. The factors
// of both methods belong together.
void QAesCipher::invMixColumns()
{
    for (int column = 0; column < nb; ++column) {
        quint8* c = state + 4 * column;
        const quint8 a0 = c[0], a1 = c[1], a2 = c[2], a3 = c[3];
        c[0] =
            static_cast<quint8>(gmul(a0, 0x0e) ^ gmul(a1, 0x0b) ^ gmul(a2, 0x0d) ^ gmul(a3, 0x09));
        c[1] =
            static_cast<quint8>(gmul(a0, 0x09) ^ gmul(a1, 0x0e) ^ gmul(a2, 0x0b) ^ gmul(a3, 0x0d));
        c[2] =
            static_cast<quint8>(gmul(a0, 0x0d) ^ gmul(a1, 0x09) ^ gmul(a2, 0x0e) ^ gmul(a3, 0x0b));
        c[3] =
            static_cast<quint8>(gmul(a0, 0x0b) ^ gmul(a1, 0x0d) ^ gmul(a2, 0x09) ^ gmul(a3, 0x0e));
    }
}
