#pragma once

#include <QString>

// What the TLS library's error text tells about the server's answer. The toolkit passes on
// the library's packed error code ("error:0A00042E:..."); its reason part is the same in the
// library's versions the client is built with, and a reason of 1000 and up is an alert the
// server sent.
class TlsLibraryError
{
public:
    explicit TlsLibraryError(const QString& errorText);

    // The TLS alert the server sent (RFC 8446 numbering), or -1.
    int receivedAlert() const;
    // The server answered with something that is no TLS at all: plain text, an HTTP server.
    bool answerIsNotTls() const;
    // The server answered the handshake in TLS, with an alert or a hello this side refused:
    // a server like that is no case for plain text.
    bool provesTls() const;

private:
    int reason = -1;
};
