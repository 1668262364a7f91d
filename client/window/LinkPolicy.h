#pragma once

class QUrl;

// Links reach the console from outside (the news page): only web and mail links are
// handed to the desktop, never local files or other handlers.
bool isOpenableLink(const QUrl& url);
// Hands an openable link to the desktop's default handler, whatever comes of it.
void openWhenOpenable(const QUrl& url);
