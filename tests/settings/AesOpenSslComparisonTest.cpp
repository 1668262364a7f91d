/*
 * Compares QAesCipher with OpenSSL on random keys, ivs and data, for each pairing of key size and
 * mode. OpenSSL runs without padding of its own, so the data is first padded here by separate
 * code, and a padding difference shows up as a ciphertext difference. Decryption is compared both
 * on real ciphertext and on random blocks.
 */
#include "settings/QAesCipher.h"

#include <QRandomGenerator>
#include <QtTest>

#include <openssl/evp.h>

#include <memory>

namespace {

// Both arguments index the table directly, so they must lie in 0 to 2 and 0 to 3. Rows follow the
// key size values and columns the mode values.
const EVP_CIPHER* openSslCipher(int keySize, int mode)
{
    static const EVP_CIPHER* (*const table[3][4])() = {
        {EVP_aes_128_ecb, EVP_aes_128_cbc, EVP_aes_128_cfb128, EVP_aes_128_ofb},
        {EVP_aes_192_ecb, EVP_aes_192_cbc, EVP_aes_192_cfb128, EVP_aes_192_ofb},
        {EVP_aes_256_ecb, EVP_aes_256_cbc, EVP_aes_256_cfb128, EVP_aes_256_ofb},
    };
    return table[keySize][mode]();
}

// OpenSSL with its own padding switched off.
QByteArray openSsl(bool encrypting, int keySize, int mode, const QByteArray& data,
                   const QByteArray& key, const QByteArray& iv)
{
    // The free function is the deleter, so the context is released on the early returns too.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* ivBytes =
        mode == QAesCipher::Ecb ? nullptr : reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(context.get(), openSslCipher(keySize, mode), nullptr, keyBytes, ivBytes,
                          encrypting ? 1 : 0) != 1) {
        // The message stands in for the result. Its 11 bytes, like the 13 of the later one, are no
        // multiple of 16 and so cannot equal a real result.
        return "init failed";
    }
    // Without this OpenSSL would add a block when encrypting and check and remove padding when
    // decrypting.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    QByteArray out(data.size() + 32, '\0');
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int finalWritten = 0;
    // The order matters: the final call writes at the offset that the update call has just stored
    // in written.
    if (EVP_CipherUpdate(context.get(), outBytes, &written,
                         reinterpret_cast<const unsigned char*>(data.constData()),
                         data.size()) != 1 ||
        EVP_CipherFinal_ex(context.get(), outBytes + written, &finalWritten) != 1) {
        return "update failed";
    }
    out.truncate(written + finalWritten);
    return out;
}

// Each scheme written out from its definition, independently of the cipher class.
QByteArray padForComparison(const QByteArray& data, int padding)
{
    // The outer remainder turns 16 into 0 for whole blocks: 5 bytes miss 11, 17 miss 15 and 16
    // miss none.
    const int missing = (16 - data.size() % 16) % 16;
    switch (padding) {
    case QAesCipher::Pkcs7: {
        const int count = missing == 0 ? 16 : missing;
        return data + QByteArray(count, char(count));
    }
    case QAesCipher::Iso:
        // The marker uses up one missing byte: 5 bytes get 0x80 and ten zeros, 16 bytes get 0x80
        // and fifteen.
        return data + char(0x80) + QByteArray((missing == 0 ? 16 : missing) - 1, '\0');
    default:
        return data + QByteArray(missing, '\0');
    }
}

// The generator is taken by reference so that it moves on; a copy would return the same bytes for
// each call.
QByteArray randomBytes(QRandomGenerator& random, int count)
{
    QByteArray out(count, '\0');
    for (char& byte : out) {
        byte = static_cast<char>(random.bounded(256));
    }
    return out;
}

} // namespace

class AesOpenSslComparisonTest : public QObject
{
    Q_OBJECT

private slots:
    void everyModeAndKeySizeAgreesWithOpenSsl_data();
    void everyModeAndKeySizeAgreesWithOpenSsl();
};

void AesOpenSslComparisonTest::everyModeAndKeySizeAgreesWithOpenSsl_data()
{
    QTest::addColumn<int>("keySize");
    QTest::addColumn<int>("mode");

    const char* const sizeNames[] = {"aes128", "aes192", "aes256"};
    const char* const modeNames[] = {"ecb", "cbc", "cfb", "ofb"};
    for (int keySize = QAesCipher::Aes128; keySize <= QAesCipher::Aes256; ++keySize) {
        for (int mode = QAesCipher::Ecb; mode <= QAesCipher::Ofb; ++mode) {
            QTest::addRow("%s %s", sizeNames[keySize], modeNames[mode]) << keySize << mode;
        }
    }
}

void AesOpenSslComparisonTest::everyModeAndKeySizeAgreesWithOpenSsl()
{
    QFETCH(int, keySize);
    QFETCH(int, mode);

    // Each row has its own fixed seed, so a row run alone sees the same data as in a full run.
    QRandomGenerator random(quint32(1000 + keySize * 10 + mode));
    const int keyLength = 16 + 8 * keySize;
    for (int padding : {QAesCipher::Zero, QAesCipher::Pkcs7, QAesCipher::Iso}) {
        for (int length = 0; length <= 100; ++length) {
            const QByteArray key = randomBytes(random, keyLength);
            const QByteArray iv = randomBytes(random, 16);
            const QByteArray data = randomBytes(random, length);
            const QByteArray aligned = padForComparison(data, padding);

            // QAesCipher gets the bare data and pads it itself, while OpenSSL gets the data
            // already padded.
            const QByteArray ours = QAesCipher::encrypt(keySize, mode, data, key, iv, padding);
            const QByteArray theirs = openSsl(true, keySize, mode, aligned, key, iv);
            QCOMPARE(ours.toHex(), theirs.toHex());
            QCOMPARE(QAesCipher::decrypt(keySize, mode, theirs, key, iv, padding).toHex(),
                     aligned.toHex());

            // Rounded down to whole blocks, so length 100 gives 96 bytes and lengths below 16 give
            // none. Such blocks decrypt to arbitrary bytes without valid padding, which must be
            // returned unchanged.
            const QByteArray noise = randomBytes(random, length / 16 * 16);
            QCOMPARE(QAesCipher::decrypt(keySize, mode, noise, key, iv, padding).toHex(),
                     openSsl(false, keySize, mode, noise, key, iv).toHex());
        }
    }
}

QTEST_GUILESS_MAIN(AesOpenSslComparisonTest)
#include "AesOpenSslComparisonTest.moc"
