/*
 * Holds the map as constant data and answers lookups on it. A move takes three steps: direction()
 * turns the typed word into a full direction word, exitTarget() finds the room id behind that
 * exit, and room() turns the id into the room. Nothing here remembers where a player stands, so
 * the caller keeps the current id. Rooms and exits are tied together only by matching text, and
 * nothing checks that they agree.
 */
#include "DemoWorld.h"

#include <QHash>

namespace {

// Built on the first call and constant from then on, so the references that room() and startRoom()
// hand out stay valid until the program ends.
const QVector<Room>& rooms()
{
    // The first entry is both the start room and the fallback for unknown ids, so its position
    // matters and the list must not be empty. Exits lead one way only: the way back needs its own
    // entry, as with "norden" from markt to tempel and "sueden" from tempel to markt. Direction
    // words are spelled without umlauts, exactly as direction() returns them; an exit keyed
    // "süden" would never match.
    static const QVector<Room> all = {
        {QStringLiteral("markt"),
         QStringLiteral("Marktplatz von Eldrakar"),
         QStringLiteral("Händler preisen lautstark Äpfel, Gewürze und Tuche an. In der Mitte des "
                        "Platzes plätschert ein alter Brunnen, auf dessen Rand eine graue Katze "
                        "döst. Eine schmale Treppe führt hinab in die Dunkelheit."),
         {{QStringLiteral("norden"), QStringLiteral("tempel")},
          {QStringLiteral("osten"), QStringLiteral("taverne")},
          {QStringLiteral("sueden"), QStringLiteral("tor")},
          {QStringLiteral("westen"), QStringLiteral("schmiede")},
          {QStringLiteral("unten"), QStringLiteral("gewoelbe")}}},
        {QStringLiteral("tempel"),
         QStringLiteral("Tempel der sieben Sterne"),
         QStringLiteral("Weihrauch hängt schwer unter der hohen Kuppel. Kerzen flackern vor "
                        "einem Altar aus weißem Marmor, und eine Wendeltreppe windet sich nach "
                        "oben in den Glockenturm."),
         {{QStringLiteral("sueden"), QStringLiteral("markt")},
          {QStringLiteral("oben"), QStringLiteral("turm")}}},
        {QStringLiteral("turm"),
         QStringLiteral("Im Glockenturm"),
         QStringLiteral("Der Wind pfeift durch die Schallluken. Von hier oben überblickst Du die "
                        "Dächer der ganzen Stadt bis hin zum dunklen Wald im Südwesten. Ein "
                        "Drache 🐉 zieht seine Kreise; in die Glocke ist »龙守护此城« "
                        "(Der Drache behütet diese Stadt) graviert."),
         {{QStringLiteral("unten"), QStringLiteral("tempel")}}},
        {QStringLiteral("taverne"),
         QStringLiteral("Taverne „Zum goldenen Krug“"),
         QStringLiteral("Es riecht nach Met und frisch gebackenem Brot. Ein Barde stimmt seine "
                        "Laute, und der Wirt poliert gelangweilt einen Krug."),
         {{QStringLiteral("westen"), QStringLiteral("markt")}}},
        {QStringLiteral("schmiede"),
         QStringLiteral("Die Schmiede"),
         QStringLiteral("Funken sprühen, wenn der Hammer auf den Amboss trifft. Der Schmied, ein "
                        "bärtiger Zwerg, nickt Dir kurz zu und arbeitet weiter."),
         {{QStringLiteral("osten"), QStringLiteral("markt")}}},
        {QStringLiteral("tor"),
         QStringLiteral("Am Südtor"),
         QStringLiteral("Zwei Wachen in rostigen Kettenhemden lehnen an den Torflügeln. Ein "
                        "Trampelpfad führt nach Südwesten zum Waldrand."),
         {{QStringLiteral("norden"), QStringLiteral("markt")},
          {QStringLiteral("suedwesten"), QStringLiteral("wald")}}},
        {QStringLiteral("wald"),
         QStringLiteral("Am Waldrand"),
         QStringLiteral("Moos dämpft Deine Schritte. Zwischen knorrigen Eichen glimmen die Augen "
                        "eines Fuchses, der sich schnell davonmacht."),
         {{QStringLiteral("nordosten"), QStringLiteral("tor")}}},
        {QStringLiteral("gewoelbe"),
         QStringLiteral("Feuchtes Gewölbe"),
         QStringLiteral("Wasser tropft von der Decke. Irgendwo in der Finsternis raschelt "
                        "etwas – vermutlich nur eine Ratte."),
         {{QStringLiteral("oben"), QStringLiteral("markt")}}},
    };
    return all;
}

} // namespace

const QString& DemoWorld::startRoom()
{
    return rooms().first().id;
}

// An empty id also ends in the fallback, so the result of exitTarget() has to be tested for
// emptiness first; otherwise walking into a wall would move the player to the start room.
const Room& DemoWorld::room(const QString& id)
{
    for (const Room& candidate : rooms()) {
        if (candidate.id == id) {
            return candidate;
        }
    }
    return rooms().first();
}

// Compares whole words exactly, so abbreviations must go through direction() first: from tor,
// "suedwesten" gives "wald" but "sw" gives nothing. If a room listed a direction twice, the first
// entry would win.
QString DemoWorld::exitTarget(const Room& from, const QString& direction)
{
    for (const auto& exit : from.exits) {
        if (exit.first == direction) {
            return exit.second;
        }
    }
    return QString();
}

// Matching is case-sensitive and does not trim, so "N" or "n " counts as no direction; the caller
// has to normalise the input.
QString DemoWorld::direction(const QString& word)
{
    // "o" already stands for "osten", which is why up needs the two letters "ob".
    static const QHash<QString, QString> words = {
        {QStringLiteral("n"), QStringLiteral("norden")},
        {QStringLiteral("s"), QStringLiteral("sueden")},
        {QStringLiteral("o"), QStringLiteral("osten")},
        {QStringLiteral("w"), QStringLiteral("westen")},
        {QStringLiteral("no"), QStringLiteral("nordosten")},
        {QStringLiteral("nw"), QStringLiteral("nordwesten")},
        {QStringLiteral("so"), QStringLiteral("suedosten")},
        {QStringLiteral("sw"), QStringLiteral("suedwesten")},
        {QStringLiteral("ob"), QStringLiteral("oben")},
        {QStringLiteral("u"), QStringLiteral("unten")},
    };
    // The keypad also sends "nordoben", "suedwestunten", … (a direction and up or down).
    static const QStringList full = [] {
        // The lambda runs once, when the list is first needed. Stems lack the ending so that one
        // stem can form several words.
        const QStringList stems = {
            QStringLiteral("nord"),    QStringLiteral("sued"),     QStringLiteral("ost"),
            QStringLiteral("west"),    QStringLiteral("nordost"),  QStringLiteral("nordwest"),
            QStringLiteral("suedost"), QStringLiteral("suedwest"),
        };
        QStringList all = {QStringLiteral("oben"), QStringLiteral("unten")};
        for (const QString& stem : stems) {
            // Each stem gives three words, for example "norden", "nordoben" and "nordunten"; eight
            // stems plus the two words above make 26. Combined words count as directions even
            // though no room on this map has such an exit, so exitTarget() returns an empty text
            // for them.
            all << stem + QStringLiteral("en") << stem + QStringLiteral("oben")
                << stem + QStringLiteral("unten");
        }
        return all;
    }();
    if (full.contains(word)) {
        return word;
    }
    // value() returns an empty text for an unknown key and adds nothing to the table. "sw" is not
    // in the full list and becomes "suedwesten" here, while "schmiede" gives an empty text.
    return words.value(word);
}
