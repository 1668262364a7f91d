#pragma once

class QUrl;

// Links reach the console from outside (the news page): only web and mail links are
// handed to the desktop, never local files or other handlers.
bool isOpenableLink(const QUrl& url);
