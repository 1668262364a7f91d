/*
 * Keeps a permanent label in the status bar, which temporary messages do not cover, and falls back
 * to a fixed text for an empty one.
 */
#include "window/SecurityLabel.h"

#include <QStatusBar>

SecurityLabel::SecurityLabel(QStatusBar* bar) : QLabel(bar)
{
    setObjectName(QStringLiteral("lblSecurity"));
    setAccessibleDescription(tr("Verschlüsselung der Verbindung"));
    bar->addPermanentWidget(this);
    showSecurity(QString());
}

void SecurityLabel::showSecurity(const QString& security)
{
    setText(security.isEmpty() ? tr("nicht verbunden") : security);
}
