#pragma once

#include <QSet>
#include <QString>

// One player's game after the login: where the character stands and what each command
// answers. Text only, with "\n" line ends; the session puts it on the wire.
class Adventure
{
public:
    struct Reply
    {
        QString text;
        bool leave = false; // the player quit; the session closes the connection
    };

    explicit Adventure(const QString& characterName);

    // The room the character stands in, as shown on arrival.
    QString look() const;
    Reply handle(const QString& line);

private:
    QString walk(const QString& direction);
    QString say(const QString& words) const;
    QString quests() const;

    QString name;
    QString roomId;
    QSet<QString> visited;
};
