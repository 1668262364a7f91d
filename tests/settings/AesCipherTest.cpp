/*
 * Checks QAesCipher against published AES vectors and against the padding, key, iv and mode rules
 * its callers depend on. In the table-driven tests a function ending in _data fills the rows, and
 * its namesake reads one row and compares bytes, as hex where a failure should be readable.
 * Decryption is expected to return whole blocks with their padding still on, because stripPadding
 * is a separate second step. A rejected call is expected to return an empty array, so rows for
 * rejections use data that is not empty. Both the static functions and the members of a reused
 * object are exercised.
 */
#include "settings/QAesCipher.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// fromHex() turns two digits into one byte, so 32 digits give one 16-byte block.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

QByteArray zeros(int count)
{
    return QByteArray(count, '\0');
}

QByteArray bytes(int count, char value = 'x')
{
    return QByteArray(count, value);
}

// NIST SP 800-38A, appendix F.
const char* const nistPlaintext = "6bc1bee22e409f96e93d7e117393172a"
                                  "ae2d8a571e03ac9c9eb76fac45af8e51"
                                  "30c81c46a35ce411e5fbc1191a0a52ef"
                                  "f69f2445df4f9b17ad2b417be66c3710";
// Two hex digits make a byte: the iv is 16 bytes, the three keys are 16, 24 and 32 bytes, and the
// plaintext above is 64 bytes, or four blocks. Four blocks let an error in chaining show, which a
// single block could not.
const char* const nistIv = "000102030405060708090a0b0c0d0e0f";
const char* const nistKey128 = "2b7e151628aed2a6abf7158809cf4f3c";
const char* const nistKey192 = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
const char* const nistKey256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";

} // namespace

// Qt Test finds the private slots through the meta-object and calls each one as a test. A slot
// ending in _data is not a test itself; it runs first to supply the rows of the slot it is named
// after, so the two names must stay in step.
class AesCipherTest : public QObject
{
    Q_OBJECT

private slots:
    void publishedVectorsEncryptAndDecrypt_data();
    void publishedVectorsEncryptAndDecrypt();
    void encryptionPadsOrRejectsAsItsSettingsSay_data();
    void encryptionPadsOrRejectsAsItsSettingsSay();
    void decryptionRejectsBadParametersAndKeepsPadding_data();
    void decryptionRejectsBadParametersAndKeepsPadding();
    void stripPaddingRemovesOnlyWhatItsSchemeAdded_data();
    void stripPaddingRemovesOnlyWhatItsSchemeAdded();
    void paddedDataComesBackAfterDecryptionAndStripping();
    void expandedKeysHaveTheRoundKeysOfEveryKeySize();
    void oneObjectServesManyOperations();
};

// Each row holds everything one encryption needs plus its expected result. The values are streamed
// in the order in which the columns are added, and their types must match the column types, which
// is why the enumerators are cast to int.
void AesCipherTest::publishedVectorsEncryptAndDecrypt_data()
{
    QTest::addColumn<int>("keySize");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<QByteArray>("plaintext");
    QTest::addColumn<QByteArray>("ciphertext");

    // FIPS-197, appendix C.
    const QByteArray fipsPlaintext = hex("00112233445566778899aabbccddeeff");
    // These three rows encrypt the same single block, so they differ only in key size. ECB uses no
    // iv, hence the empty array.
    QTest::newRow("FIPS-197 C.1 AES-128")
        << int(QAesCipher::Aes128) << int(QAesCipher::Ecb)
        << hex("000102030405060708090a0b0c0d0e0f") << QByteArray() << fipsPlaintext
        << hex("69c4e0d86a7b0430d8cdb78070b4c55a");
    QTest::newRow("FIPS-197 C.2 AES-192")
        << int(QAesCipher::Aes192) << int(QAesCipher::Ecb)
        << hex("000102030405060708090a0b0c0d0e0f1011121314151617") << QByteArray() << fipsPlaintext
        << hex("dda97ca4864cdfe06eaf70a0ec0d7191");
    QTest::newRow("FIPS-197 C.3 AES-256")
        << int(QAesCipher::Aes256) << int(QAesCipher::Ecb)
        << hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f") << QByteArray()
        << fipsPlaintext << hex("8ea2b7ca516745bfeafc49904b496089");

    const QByteArray plaintext = hex(nistPlaintext);
    const QByteArray iv = hex(nistIv);
    QTest::newRow("SP 800-38A F.1.1 ECB-AES128")
        << int(QAesCipher::Aes128) << int(QAesCipher::Ecb) << hex(nistKey128) << QByteArray()
        << plaintext
        << hex("3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
               "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4");
    QTest::newRow("SP 800-38A F.2.1 CBC-AES128")
        << int(QAesCipher::Aes128) << int(QAesCipher::Cbc) << hex(nistKey128) << iv << plaintext
        << hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
               "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    QTest::newRow("SP 800-38A F.2.3 CBC-AES192")
        << int(QAesCipher::Aes192) << int(QAesCipher::Cbc) << hex(nistKey192) << iv << plaintext
        << hex("4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
               "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd");
    QTest::newRow("SP 800-38A F.2.5 CBC-AES256")
        << int(QAesCipher::Aes256) << int(QAesCipher::Cbc) << hex(nistKey256) << iv << plaintext
        << hex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
               "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    // In CFB and OFB the first ciphertext block is the encrypted iv XORed with the first plaintext
    // block, so the rows of the two modes begin with the same 16 bytes for a given key. They part
    // from the second block on, where CFB feeds back ciphertext and OFB feeds back keystream.
    QTest::newRow("SP 800-38A F.3.13 CFB128-AES128")
        << int(QAesCipher::Aes128) << int(QAesCipher::Cfb) << hex(nistKey128) << iv << plaintext
        << hex("3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
               "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6");
    QTest::newRow("SP 800-38A F.3.15 CFB128-AES192")
        << int(QAesCipher::Aes192) << int(QAesCipher::Cfb) << hex(nistKey192) << iv << plaintext
        << hex("cdc80d6fddf18cab34c25909c99a417467ce7f7f81173621961a2b70171d3d7a"
               "2e1e8a1dd59b88b1c8e60fed1efac4c9c05f9f9ca9834fa042ae8fba584b09ff");
    QTest::newRow("SP 800-38A F.3.17 CFB128-AES256")
        << int(QAesCipher::Aes256) << int(QAesCipher::Cfb) << hex(nistKey256) << iv << plaintext
        << hex("dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b"
               "df10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471");
    QTest::newRow("SP 800-38A F.5.1 OFB-AES128")
        << int(QAesCipher::Aes128) << int(QAesCipher::Ofb) << hex(nistKey128) << iv << plaintext
        << hex("3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"
               "9740051e9c5fecf64344f7a82260edcc304c6528f659c77866a510d9c1d6ae5e");
    QTest::newRow("SP 800-38A F.5.3 OFB-AES192")
        << int(QAesCipher::Aes192) << int(QAesCipher::Ofb) << hex(nistKey192) << iv << plaintext
        << hex("cdc80d6fddf18cab34c25909c99a4174fcc28b8d4c63837c09e81700c1100401"
               "8d9a9aeac0f6596f559c6d4daf59a5f26d9f200857ca6c3e9cac524bd9acc92a");
    QTest::newRow("SP 800-38A F.5.5 OFB-AES256")
        << int(QAesCipher::Aes256) << int(QAesCipher::Ofb) << hex(nistKey256) << iv << plaintext
        << hex("dc7e84bfda79164b7ecd8486985d38604febdc6740d20b3ac88f6ad82a4fb08d"
               "71ab47a086e86eedf39d1c5bba97c4080126141d67f37be8538f5a8be740e484");
}

// The plaintexts are whole blocks, so zero padding adds nothing.
void AesCipherTest::publishedVectorsEncryptAndDecrypt()
{
    QFETCH(int, keySize);
    QFETCH(int, mode);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, iv);
    QFETCH(QByteArray, plaintext);
    QFETCH(QByteArray, ciphertext);

    // Both directions are compared with the published bytes instead of with each other. A round
    // trip alone would also pass if encryption and decryption shared the same mistake.
    QCOMPARE(QAesCipher::encrypt(keySize, mode, plaintext, key, iv, QAesCipher::Zero).toHex(),
             ciphertext.toHex());
    QCOMPARE(QAesCipher::decrypt(keySize, mode, ciphertext, key, iv, QAesCipher::Zero).toHex(),
             plaintext.toHex());
}

// Rows pair one set of constructor settings and inputs with the padded plaintext they should lead
// to. The key is given only as a length, because the test builds its bytes itself.
void AesCipherTest::encryptionPadsOrRejectsAsItsSettingsSay_data()
{
    QTest::addColumn<int>("keySize");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<QByteArray>("data");
    // What decryption gives back: the data with its padding; empty when rejected.
    QTest::addColumn<QByteArray>("aligned");

    const QByteArray iv = bytes(16, 'i');
    const int aes256 = QAesCipher::Aes256;
    const int cbc = QAesCipher::Cbc;

    // PKCS#7 has to add something even to whole blocks, or the last data byte would be read as a
    // count when stripping. Here 16 bytes become 32, the second block being sixteen times 0x10.
    QTest::newRow("pkcs7 adds a whole block to 16 bytes")
        << aes256 << cbc << int(QAesCipher::Pkcs7) << 32 << iv << bytes(16)
        << bytes(16) + bytes(16, '\x10');
    QTest::newRow("iso adds a whole block to 16 bytes")
        << aes256 << cbc << int(QAesCipher::Iso) << 32 << iv << bytes(16)
        << bytes(16) + '\x80' + zeros(15);
    // The data already ends in the marker byte, and a second marker follows it. Stripping can then
    // take the added one and leave the one that belongs to the data.
    QTest::newRow("iso adds a whole block to 16 bytes that end in 0x80")
        << aes256 << cbc << int(QAesCipher::Iso) << 32 << iv << bytes(15) + '\x80'
        << bytes(15) + '\x80' + '\x80' + zeros(15);
    QTest::newRow("zero adds nothing to 16 bytes")
        << aes256 << cbc << int(QAesCipher::Zero) << 32 << iv << bytes(16) << bytes(16);
    // The marker takes one of the eleven missing bytes: 5 + 1 + 10 = 16.
    QTest::newRow("iso pads 5 bytes with 0x80 and ten zeros")
        << aes256 << cbc << int(QAesCipher::Iso) << 32 << iv << bytes(5)
        << bytes(5) + '\x80' + zeros(10);
    // The fill value is the number of bytes added: 16 - 5 = 11, which is 0x0b.
    QTest::newRow("pkcs7 pads 5 bytes with eleven 0x0b")
        << aes256 << cbc << int(QAesCipher::Pkcs7) << 32 << iv << bytes(5)
        << bytes(5) + bytes(11, '\x0b');
    QTest::newRow("zero pads 17 bytes to two blocks")
        << aes256 << cbc << int(QAesCipher::Zero) << 32 << iv << bytes(17) << bytes(17) + zeros(15);
    // 7 matches none of the schemes. Encryption still fills the block with zeros, whereas
    // stripPadding leaves data alone for a scheme it does not know.
    QTest::newRow("an unknown scheme pads like zero")
        << aes256 << cbc << 7 << 32 << iv << bytes(5) << bytes(5) + zeros(11);

    // The names are indexed by the mode value, so the modes have to run from 0 to 3 in this order.
    const char* const modeNames[] = {"ecb", "cbc", "cfb", "ofb"};
    for (int mode = QAesCipher::Ecb; mode <= QAesCipher::Ofb; ++mode) {
        const char* name = modeNames[mode];
        // addRow() formats the row name like printf, which gives the rows of each mode distinct
        // names.
        QTest::addRow("%s: empty data with iso is one block", name)
            << aes256 << mode << int(QAesCipher::Iso) << 32 << iv << QByteArray()
            << '\x80' + zeros(15);
        // An empty result is correct here and does not mean a rejection: zero bytes already count
        // as whole blocks, so zero padding adds nothing.
        QTest::addRow("%s: empty data with zero stays empty", name)
            << aes256 << mode << int(QAesCipher::Zero) << 32 << iv << QByteArray() << QByteArray();
        QTest::addRow("%s: empty data with pkcs7 is one block", name)
            << aes256 << mode << int(QAesCipher::Pkcs7) << 32 << iv << QByteArray()
            << bytes(16, '\x10');
        // CFB and OFB could encrypt 5 bytes to 5 bytes, but the class is expected to pad in these
        // modes too. The ciphertext length therefore follows the same rule in all four modes.
        QTest::addRow("%s: 5 bytes give a whole block", name)
            << aes256 << mode << int(QAesCipher::Iso) << 32 << iv << bytes(5)
            << bytes(5) + '\x80' + zeros(10);
        QTest::addRow("%s: a 31-byte key is rejected", name)
            << aes256 << mode << int(QAesCipher::Iso) << 31 << iv << bytes(5) << QByteArray();
    }
    // ECB is left out because it has no use for an iv. The two rows after this loop check that it
    // accepts a missing or wrongly sized one.
    for (int mode : {QAesCipher::Cbc, QAesCipher::Cfb, QAesCipher::Ofb}) {
        const char* name = modeNames[mode];
        QTest::addRow("%s: a 15-byte iv is rejected", name)
            << aes256 << mode << int(QAesCipher::Iso) << 32 << bytes(15, 'i') << bytes(5)
            << QByteArray();
        QTest::addRow("%s: a 17-byte iv is rejected", name)
            << aes256 << mode << int(QAesCipher::Iso) << 32 << bytes(17, 'i') << bytes(5)
            << QByteArray();
        QTest::addRow("%s: a missing iv is rejected", name)
            << aes256 << mode << int(QAesCipher::Iso) << 32 << QByteArray() << bytes(5)
            << QByteArray();
    }
    QTest::newRow("ecb ignores a missing iv")
        << aes256 << int(QAesCipher::Ecb) << int(QAesCipher::Iso) << 32 << QByteArray() << bytes(5)
        << bytes(5) + '\x80' + zeros(10);
    QTest::newRow("ecb ignores an iv of 3 bytes")
        << aes256 << int(QAesCipher::Ecb) << int(QAesCipher::Iso) << 32 << bytes(3, 'i') << bytes(5)
        << bytes(5) + '\x80' + zeros(10);
    QTest::newRow("aes128 takes a 16-byte key")
        << int(QAesCipher::Aes128) << cbc << int(QAesCipher::Zero) << 16 << iv << bytes(16)
        << bytes(16);
    QTest::newRow("aes128 rejects a 32-byte key")
        << int(QAesCipher::Aes128) << cbc << int(QAesCipher::Zero) << 32 << iv << bytes(16)
        << QByteArray();
    QTest::newRow("aes192 takes a 24-byte key")
        << int(QAesCipher::Aes192) << cbc << int(QAesCipher::Zero) << 24 << iv << bytes(16)
        << bytes(16);
    QTest::newRow("aes192 rejects a 16-byte key")
        << int(QAesCipher::Aes192) << cbc << int(QAesCipher::Zero) << 16 << iv << bytes(16)
        << QByteArray();
    // With a key size outside the enumeration the class is expected to want 16 key bytes, as for
    // AES-128. The next row checks the other side: 32 bytes are refused.
    QTest::newRow("an unknown key size takes a 16-byte key")
        << 5 << cbc << int(QAesCipher::Zero) << 16 << iv << bytes(16) << bytes(16);
    QTest::newRow("an unknown key size rejects a 32-byte key")
        << -1 << cbc << int(QAesCipher::Zero) << 32 << iv << bytes(16) << QByteArray();
    // 4 is one past the last mode in the name table, the nearest value a range check could get
    // wrong.
    QTest::newRow("an unknown mode gives nothing")
        << aes256 << 4 << int(QAesCipher::Zero) << 32 << iv << bytes(16) << QByteArray();
}

// Runs the row through one object in both directions. Decrypting without stripping makes the
// padding visible, so the comparison covers the fill bytes as well as the data.
void AesCipherTest::encryptionPadsOrRejectsAsItsSettingsSay()
{
    QFETCH(int, keySize);
    QFETCH(int, mode);
    QFETCH(int, padding);
    QFETCH(int, keyLength);
    QFETCH(QByteArray, iv);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, aligned);

    QAesCipher aes(keySize, mode, padding);
    const QByteArray key = bytes(keyLength, 'k');
    const QByteArray ciphertext = aes.encrypt(data, key, iv);
    // For a rejected row this asks for an empty ciphertext. For the others it checks the padded
    // length, for example 32 for 17 bytes, before the contents are looked at.
    QCOMPARE(ciphertext.size(), aligned.size());
    // In the rejected rows the same bad parameters go to decrypt() with empty data, and the result
    // must be empty again.
    QCOMPARE(aes.decrypt(ciphertext, key, iv).toHex(), aligned.toHex());
}

// Each rejected row breaks a single condition and keeps the others valid, so the empty result can
// be traced to that condition. The accepted rows show that the valid values used elsewhere do
// pass.
void AesCipherTest::decryptionRejectsBadParametersAndKeepsPadding_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<int>("dataLength");
    QTest::addColumn<bool>("accepted");

    const QByteArray iv = bytes(16, 'i');
    const char* const modeNames[] = {"ecb", "cbc", "cfb", "ofb"};
    for (int mode = QAesCipher::Ecb; mode <= QAesCipher::Ofb; ++mode) {
        const char* name = modeNames[mode];
        QTest::addRow("%s: 32 bytes pass", name) << mode << 32 << iv << 32 << true;
        // Ciphertext must be a multiple of 16 bytes in each mode, including CFB and OFB. 17 is one
        // byte past a block, and the 5 of the next row is less than one.
        QTest::addRow("%s: 17 bytes are rejected", name) << mode << 32 << iv << 17 << false;
        QTest::addRow("%s: 5 bytes are rejected", name) << mode << 32 << iv << 5 << false;
        QTest::addRow("%s: a 33-byte key is rejected", name) << mode << 33 << iv << 16 << false;
    }
    for (int mode : {QAesCipher::Cbc, QAesCipher::Cfb, QAesCipher::Ofb}) {
        QTest::addRow("%s: a 15-byte iv is rejected", modeNames[mode])
            << mode << 32 << bytes(15, 'i') << 16 << false;
        QTest::addRow("%s: a missing iv is rejected", modeNames[mode])
            << mode << 32 << QByteArray() << 16 << false;
    }
    QTest::newRow("ecb ignores a missing iv")
        << int(QAesCipher::Ecb) << 32 << QByteArray() << 16 << true;
    QTest::newRow("an unknown mode gives nothing") << 9 << 32 << iv << 16 << false;
}

// Pkcs7 is the scheme whose padding is easiest to mistake for removable.
void AesCipherTest::decryptionRejectsBadParametersAndKeepsPadding()
{
    // The data column is only a length here, because the content of the ciphertext has no bearing
    // on whether it is accepted.
    QFETCH(int, mode);
    QFETCH(int, keyLength);
    QFETCH(QByteArray, iv);
    QFETCH(int, dataLength);
    QFETCH(bool, accepted);

    QAesCipher aes(QAesCipher::Aes256, mode, QAesCipher::Pkcs7);
    // These bytes were not produced by encryption, yet any whole blocks decrypt to something under
    // a raw block cipher mode. No valid padding is needed, since decrypt() does not look for it.
    const QByteArray data = bytes(dataLength, '\x10');
    const QByteArray key = bytes(keyLength, 'k');
    const QByteArray plain = aes.decrypt(data, key, iv);
    // An accepted call returns as many bytes as it was given: 32 in, 32 out, even with Pkcs7 set.
    QCOMPARE(plain.size(), accepted ? dataLength : 0);
    if (accepted) {
        // Encrypting the result again must restore the input. This needs a second object with zero
        // padding, which adds nothing to whole blocks; the Pkcs7 object would turn 32 bytes into
        // 48.
        QAesCipher encrypter(QAesCipher::Aes256, mode, QAesCipher::Zero);
        QCOMPARE(encrypter.encrypt(plain, key, iv).toHex(), data.toHex());
    }
}

// Rows give a scheme, the bytes before stripping and the bytes that should remain. Literals with
// zero bytes inside pass their length explicitly, because a QByteArray built from a plain C string
// ends at the first zero.
void AesCipherTest::stripPaddingRemovesOnlyWhatItsSchemeAdded_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("stripped");

    const int zero = QAesCipher::Zero;
    const int pkcs7 = QAesCipher::Pkcs7;
    const int iso = QAesCipher::Iso;

    QTest::newRow("zero: empty stays empty") << zero << QByteArray() << QByteArray();
    QTest::newRow("zero: trailing zeros go")
        << zero << QByteArray("abc") + zeros(5) << QByteArray("abc");
    // Zero padding carries no marker, so data zeros at the end cannot be told from added ones. The
    // two zeros here are data and are lost by the rules of the scheme.
    QTest::newRow("zero: zeros that were data go too")
        << zero << QByteArray("ab\0\0", 4) << QByteArray("ab");
    QTest::newRow("zero: inner zeros stay")
        << zero << QByteArray("a\0b", 3) << QByteArray("a\0b", 3);
    QTest::newRow("zero: 16 zero bytes become empty") << zero << zeros(16) << QByteArray();

    QTest::newRow("pkcs7: empty stays empty") << pkcs7 << QByteArray() << QByteArray();
    // Only the last byte is read, as a count. The eleven bytes lose five, which leaves the six
    // bytes 012345 although the removed ones were 6789 and not 0x05.
    QTest::newRow("pkcs7: 0x05 removes five bytes whatever they are")
        << pkcs7 << QByteArray("0123456789\x05") << QByteArray("012345");
    QTest::newRow("pkcs7: a whole block of 0x10 goes")
        << pkcs7 << QByteArray("abc") + bytes(16, '\x10') << QByteArray("abc");
    // The count may be as large as the data: 3 - 3 = 0 bytes remain. In the next row 5 exceeds the
    // 3 bytes present, so nothing is removed.
    QTest::newRow("pkcs7: a count equal to the length empties")
        << pkcs7 << QByteArray("\x03\x03\x03") << QByteArray();
    QTest::newRow("pkcs7: a count above the length keeps all")
        << pkcs7 << QByteArray("ab\x05") << QByteArray("ab\x05");
    QTest::newRow("pkcs7: a zero count keeps all")
        << pkcs7 << QByteArray("abc\0", 4) << QByteArray("abc\0", 4);
    // As a signed char 0x80 is -128, which is not a usable count. The data is 200 bytes long on
    // purpose: read as unsigned, the count 128 would fit and leave 72 bytes, so the row tells the
    // two readings apart.
    QTest::newRow("pkcs7: 0x80 counts as negative and keeps all")
        << pkcs7 << bytes(200, '\x80') << bytes(200, '\x80');
    QTest::newRow("pkcs7: 0xff counts as negative and keeps all")
        << pkcs7 << bytes(3, '\xff') << bytes(3, '\xff');

    QTest::newRow("iso: empty stays empty") << iso << QByteArray() << QByteArray();
    // Stripping goes back over the trailing zeros to the last non-zero byte and cuts there if it
    // is 0x80. Of these 16 bytes the twelve zeros and the marker go, leaving three.
    QTest::newRow("iso: marker and zeros go")
        << iso << QByteArray("abc\x80") + zeros(12) << QByteArray("abc");
    QTest::newRow("iso: a last byte 0x80 goes")
        << iso << QByteArray("abc\x80") << QByteArray("abc");
    // This data was never padded: it ends in a 0x80 and zeros of its own. It looks just like
    // padded data, so stripping is only meaningful on what Iso padding was added to.
    QTest::newRow("iso: a genuine 0x80 before zeros goes as well")
        << iso << QByteArray("\x01\x80") + zeros(2) << QByteArray("\x01");
    QTest::newRow("iso: a block of marker and zeros empties")
        << iso << QByteArray("\x80") + zeros(15) << QByteArray();
    // The last non-zero byte is 0x81, so there is no marker, and the zeros after it must stay as
    // well.
    QTest::newRow("iso: another last non-zero byte keeps all")
        << iso << QByteArray("abc\x81") + zeros(2) << QByteArray("abc\x81") + zeros(2);
    // The search stops at the final z and does not go on to an earlier 0x80.
    QTest::newRow("iso: an inner 0x80 keeps all")
        << iso << QByteArray("a\x80z") << QByteArray("a\x80z");
    // The search runs through all 16 bytes without meeting a marker. Unlike zero stripping, which
    // would empty the block, this must return it whole.
    QTest::newRow("iso: only zeros keep all") << iso << zeros(16) << zeros(16);

    QTest::newRow("unknown scheme keeps all")
        << 3 << QByteArray("abc\x01\0", 5) << QByteArray("abc\x01\0", 5);
}

void AesCipherTest::stripPaddingRemovesOnlyWhatItsSchemeAdded()
{
    QFETCH(int, padding);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, stripped);

    QCOMPARE(QAesCipher::stripPadding(data, padding).toHex(), stripped.toHex());
}

// Data bytes 0x01 to 0x7f cannot be mistaken for any scheme's padding.
void AesCipherTest::paddedDataComesBackAfterDecryptionAndStripping()
{
    // The fixed seed gives the same data in each run, so a failure can be repeated.
    QRandomGenerator random(42);
    const QByteArray key = bytes(32, 'k');
    const QByteArray iv = bytes(16, 'i');
    for (int padding : {QAesCipher::Zero, QAesCipher::Pkcs7, QAesCipher::Iso}) {
        for (int mode = QAesCipher::Ecb; mode <= QAesCipher::Ofb; ++mode) {
            // Lengths 0 to 40 cover empty data, partial blocks, the exact multiples 16 and 32, and
            // the bytes on both sides of them.
            for (int length = 0; length <= 40; ++length) {
                QByteArray data;
                for (int i = 0; i < length; ++i) {
                    // The upper bound is exclusive, so the values are 1 to 127. Leaving out 0
                    // matters for zero padding, which would strip data zeros at the end.
                    data.append(static_cast<char>(random.bounded(1, 0x80)));
                }
                const QByteArray ciphertext =
                    QAesCipher::encrypt(QAesCipher::Aes256, mode, data, key, iv, padding);
                const QByteArray plain =
                    QAesCipher::decrypt(QAesCipher::Aes256, mode, ciphertext, key, iv, padding);
                // Decryption and stripping must be given the scheme and mode used for encryption;
                // only then does the original length come back too.
                QCOMPARE(QAesCipher::stripPadding(plain, padding).toHex(), data.toHex());
            }
        }
    }
}

// FIPS-197 appendix A: the last round key of each expansion.
void AesCipherTest::expandedKeysHaveTheRoundKeysOfEveryKeySize()
{
    const QByteArray key128 = hex("2b7e151628aed2a6abf7158809cf4f3c");
    const QByteArray key192 = hex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b");
    const QByteArray key256 = hex(nistKey256);

    const QByteArray expanded128 =
        QAesCipher(QAesCipher::Aes128, QAesCipher::Ecb, 0).keyExpansion(key128);
    // The expansion holds one 16-byte round key more than there are rounds: 11 * 16 = 176 for
    // AES-128, 13 * 16 = 208 for AES-192 and 15 * 16 = 240 for AES-256.
    QCOMPARE(expanded128.size(), 176);
    // The expansion starts with the key itself. Later words are derived from earlier ones, so a
    // correct last round key vouches for much of what lies between.
    QCOMPARE(expanded128.left(16), key128);
    QCOMPARE(expanded128.right(16).toHex(), QByteArray("d014f9a8c9ee2589e13f0cc8b6630ca6"));

    const QByteArray expanded192 =
        QAesCipher(QAesCipher::Aes192, QAesCipher::Ecb, 0).keyExpansion(key192);
    QCOMPARE(expanded192.size(), 208);
    QCOMPARE(expanded192.right(16).toHex(), QByteArray("e98ba06f448c773c8ecc720401002202"));

    const QByteArray expanded256 =
        QAesCipher(QAesCipher::Aes256, QAesCipher::Ecb, 0).keyExpansion(key256);
    QCOMPARE(expanded256.size(), 240);
    QCOMPARE(expanded256.right(16).toHex(), QByteArray("fe4890d1e6188d0b046df344706c631e"));

    // 16 bytes are a valid AES key, but not for an object set to AES-256. The length is checked
    // against the object's own key size.
    QVERIFY(QAesCipher(QAesCipher::Aes256, QAesCipher::Ecb, 0).keyExpansion(key128).isEmpty());
}

// Guards against state left behind in the object. A valid encryption, a refused one, a decryption
// and a further encryption run in turn, and none may influence the next.
void AesCipherTest::oneObjectServesManyOperations()
{
    QAesCipher aes(QAesCipher::Aes128, QAesCipher::Cbc, QAesCipher::Zero);
    const QByteArray key = hex(nistKey128);
    const QByteArray iv = hex(nistIv);
    const QByteArray plaintext = hex(nistPlaintext);
    const QByteArray first = aes.encrypt(plaintext, key, iv);
    // The 15-byte key is one short for AES-128. The refusal is placed between valid calls so that
    // a half-finished setup would spoil the decryption that follows.
    QVERIFY(aes.encrypt(plaintext, bytes(15), iv).isEmpty());
    QCOMPARE(aes.decrypt(first, key, iv), plaintext);
    // The same input must give the same ciphertext again, which fails if the iv or chaining block
    // of an earlier call is carried over.
    QCOMPARE(aes.encrypt(plaintext, key, iv), first);
}

// Creates a main() that needs no GUI. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(AesCipherTest)
#include "AesCipherTest.moc"
