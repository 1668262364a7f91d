// Feeds arbitrary bytes to the decryption path: the cipher with settings, key and iv taken
// from the input, every padding removal, and the decoding of a stored password value.
#include "settings/PasswordStore.h"
#include "settings/QAesCipher.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t headerLength = 5;

// Beyond the valid ranges, so unknown key sizes, modes and schemes get exercised too.
constexpr int keySizeChoices = 4;
constexpr int modeChoices = 5;
constexpr int paddingChoices = 4;
constexpr int maxKeyLength = 40;
constexpr int maxIvLength = 20;

QCoreApplication* application = nullptr;
PasswordStore* store = nullptr;

QByteArray take(const uint8_t*& data, std::size_t& size, std::size_t count)
{
    const std::size_t taken = count < size ? count : size;
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(taken));
    data += taken;
    size -= taken;
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The store finds its settings file beside the executable.
    application = new QCoreApplication(*argc, *argv);
    store = new PasswordStore;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    store->decrypt(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)));

    if (size < headerLength) {
        return 0;
    }
    const int keySize = data[0] % keySizeChoices;
    const int mode = data[1] % modeChoices;
    const int padding = data[2] % paddingChoices;
    const std::size_t keyLength = data[3] % (maxKeyLength + 1);
    const std::size_t ivLength = data[4] % (maxIvLength + 1);
    data += headerLength;
    size -= headerLength;

    const QByteArray key = take(data, size, keyLength);
    const QByteArray iv = take(data, size, ivLength);
    const QByteArray ciphertext = take(data, size, size);

    const QByteArray plain = QAesCipher::decrypt(keySize, mode, ciphertext, key, iv, padding);
    if (!plain.isEmpty() && plain.size() != ciphertext.size()) {
        __builtin_trap();
    }
    for (int scheme = 0; scheme < paddingChoices; ++scheme) {
        if (QAesCipher::stripPadding(plain, scheme).size() > plain.size()) {
            __builtin_trap();
        }
    }
    return 0;
}
