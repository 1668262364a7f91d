/* Puts a CA certificate (DER file) into the current user's "Root" store, as a player does
 * who installs a certificate from Explorer: the smoke test's loopback servers are signed by
 * it, and the client must trust them through Windows' store, not through a file of its own.
 *
 *     AddRootCertificate.exe <certificate.der>
 */
#include <stdio.h>
#include <windows.h>

#include <wincrypt.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        fwprintf(stderr, L"usage: AddRootCertificate <certificate.der>\n");
        return 2;
    }
    FILE* file = _wfopen(argv[1], L"rb");
    if (!file) {
        fwprintf(stderr, L"cannot open %ls\n", argv[1]);
        return 1;
    }
    static BYTE der[65536];
    const size_t size = fread(der, 1, sizeof der, file);
    fclose(file);

    HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
    if (!store) {
        fwprintf(stderr, L"cannot open the Root store: %lu\n", GetLastError());
        return 1;
    }
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der, (DWORD)size,
                                                        CERT_STORE_ADD_REPLACE_EXISTING, NULL);
    if (!added) {
        fwprintf(stderr, L"cannot add the certificate: %lu\n", GetLastError());
    }
    CertCloseStore(store, 0);
    return added ? 0 : 1;
}
