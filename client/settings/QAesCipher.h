#pragma once

#include <QByteArray>
#include <QObject>

// AES block cipher (FIPS-197) over byte arrays, with a choice of key size, block mode and
// padding scheme. Settings are plain ints because callers pass them as numbers.
class QAesCipher : public QObject
{
    Q_OBJECT

public:
    enum KeySize
    {
        Aes128 = 0,
        Aes192 = 1,
        Aes256 = 2
    };
    enum CipherMode
    {
        Ecb = 0,
        Cbc = 1,
        Cfb = 2,
        Ofb = 3
    };
    enum PaddingScheme
    {
        Zero = 0,
        Pkcs7 = 1,
        Iso = 2
    };

    QAesCipher(int keySize, int operationMode, int padding);

    // Pads with the object's scheme first; empty when key or iv are rejected.
    QByteArray encrypt(const QByteArray& data, const QByteArray& key, const QByteArray& iv);
    // Leaves the padding attached; empty when rejected or not whole blocks.
    QByteArray decrypt(const QByteArray& data, const QByteArray& key, const QByteArray& iv);

    static QByteArray encrypt(int keySize, int operationMode, const QByteArray& data,
                              const QByteArray& key, const QByteArray& iv, int padding);
    static QByteArray decrypt(int keySize, int operationMode, const QByteArray& data,
                              const QByteArray& key, const QByteArray& iv, int padding);
    static QByteArray stripPadding(const QByteArray& data, int padding);

private:
    // Its tests check the expanded key against FIPS-197's.
    friend class AesCipherTest;

    // Empty for a key of the wrong length.
    QByteArray keyExpansion(const QByteArray& key) const;
    bool acceptsKeyAndIv(const QByteArray& key, const QByteArray& iv) const;
    QByteArray padded(const QByteArray& data) const;
    QByteArray block(const QByteArray& text, int index) const;
    QByteArray ofbKeyStream(const QByteArray& expandedKey, const QByteArray& iv, int length);

    QByteArray cipher(const QByteArray& in, const QByteArray& expandedKey);
    QByteArray invCipher(const QByteArray& in, const QByteArray& expandedKey);
    void addRoundKey(int round, const QByteArray& expandedKey);
    void subBytes();
    void invSubBytes();
    void shiftRows();
    void invShiftRows();
    void mixColumns();
    void invMixColumns();

    const int keySize;
    const int operationMode;
    const int padding;
    const int nb = 4;
    const int blockLength = 16;
    const int nk;
    const int keyLength;
    const int nr;

    static const quint8 sbox[256];
    static const quint8 rsbox[256];
    static const quint8 rcon[11];

    // The block being transformed; only set during one block operation.
    quint8* state = nullptr;
};
