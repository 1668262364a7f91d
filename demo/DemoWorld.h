#pragma once

#include <QString>
#include <QVector>

// One place of the demo world. Exits are keyed by the direction words the client's keypad
// sends ("norden", "suedwesten", "oben", …).
struct Room
{
    QString id;
    QString title;
    QString description;
    QVector<QPair<QString, QString>> exits; // direction word, id of the room it leads to
};

// The fixed map of the demo world: a small town square with a handful of rooms around it.
class DemoWorld
{
public:
    static const QString& startRoom();
    // The room with this id; the start room for an unknown id.
    static const Room& room(const QString& id);
    // Id of the room reached from `from` in `direction`, or an empty text when there is no exit.
    static QString exitTarget(const Room& from, const QString& direction);
    // The full direction word for a word or an abbreviation ("n", "sw", "ob"); empty when it is
    // not a direction at all.
    static QString direction(const QString& word);
};
