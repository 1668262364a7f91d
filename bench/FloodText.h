#pragma once

#include <QByteArray>
#include <QString>

// MUD-like output with umlauts and CR LF ends, in three kinds of colouring.
enum class FloodKind
{
    // 60 to 100 characters a line, no colour codes at all.
    Plain,
    // 80-character lines with four colour changes each.
    Game,
    // A colour run every few words, as colour-heavy servers send.
    Dense,
};

QByteArray floodText(qint64 bytes, FloodKind kind = FloodKind::Game);
// The kind named "plain", "game" or "dense"; false for any other name.
bool floodKindNamed(const QString& name, FloodKind* kind);
