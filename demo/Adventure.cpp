/*
 * Turns one line of player input into one text answer. handle() splits off the command word, tries
 * it as a direction and then against the fixed words, and either fills a text template or calls
 * walk(), look(), say() or quests(). The state that changes is the current room id and the set of
 * rooms entered: walk() updates both, look() reads the first and quests() the second. Rooms are
 * looked up in DemoWorld by id on each call, so no room data is kept here.
 */
#include "Adventure.h"

#include "AnsiColours.h"
#include "DemoWorld.h"

#include <QStringList>

using namespace AnsiColours;

namespace {

// %1 switches the item colour on and %2 resets it. The same two numbers can recur on every line
// because arg() replaces all occurrences of a number.
const QString inventory = QStringLiteral("Du trägst bei Dir:\n"
                                         "  %1ein Stück Roggenbrot%2\n"
                                         "  %1eine Fackel%2\n"
                                         "  %1zwölf Goldmünzen%2\n");

const QString equipment = QStringLiteral("Deine Ausrüstung:\n"
                                         "  Rumpf:        %1ein abgewetztes Lederwams%2\n"
                                         "  Füße:         %1Wanderstiefel%2\n"
                                         "  rechte Hand:  %1ein Kurzschwert%2\n");

const QString attributes = QStringLiteral("%1 – Stufe 1, Abenteurer\n"
                                          "  Stärke     12    Geschick   14\n"
                                          "  Ausdauer   11    Weisheit    9\n"
                                          "  Lebenspunkte 42/42, Zauberpunkte 17/17\n");

// Sent as it stands, without arg(), so the percent signs are plain text here.
const QString skills = QStringLiteral("Deine Fertigkeiten:\n"
                                      "  Schwertkampf     23%\n"
                                      "  Schleichen       41%\n"
                                      "  Kräuterkunde     12%\n"
                                      "  Schlösser öffnen  5%\n");

const QString help = QStringLiteral(
    "Befehle in dieser kleinen Welt:\n"
    "  schau                 sieh Dich um\n"
    "  norden, sueden, osten, westen, nordosten, … oben, unten (oder n, s, o, w, …)\n"
    "  sag <Text>            sprich laut\n"
    "  i                     Inventar\n"
    "  ausruestung           was Du am Leib trägst\n"
    "  info                  Deine Attribute\n"
    "  liste                 Deine Aufgaben\n"
    "  fertigkeiten          was Du kannst\n"
    "  ende                  das Spiel verlassen\n");

} // namespace

Adventure::Adventure(const QString& characterName)
    : name(characterName), roomId(DemoWorld::startRoom())
{
    // The start room counts as visited although no walk() led there.
    visited.insert(roomId);
}

QString Adventure::look() const
{
    const Room& here = DemoWorld::room(roomId);
    QStringList directions;
    for (const auto& exit : here.exits) {
        directions << exit.first;
    }
    // One arg() call with all values fills the places in a single pass, so a percent sign inside a
    // title or description is not taken for a place. %3, the colour reset, serves twice: after the
    // title and after the exits.
    return QStringLiteral("%1%2%3\n%4\n%5Ausgänge: %6.%3\n")
        .arg(QLatin1String(title), here.title, QLatin1String(reset), here.description,
             QLatin1String(exits), directions.join(QStringLiteral(", ")));
}

Adventure::Reply Adventure::handle(const QString& line)
{
    const QString trimmed = line.trimmed();
    // Only the command word is lowered, so spoken text keeps its capitals: " Sag Hallo Welt "
    // gives the command "sag" and the rest "Hallo Welt".
    const QString command = trimmed.section(QLatin1Char(' '), 0, 0).toLower();
    const QString rest = trimmed.section(QLatin1Char(' '), 1).trimmed();

    // An empty line gets an empty answer instead of the unknown-command text, and the player just
    // sees a new prompt.
    if (command.isEmpty()) {
        return {};
    }
    // Directions are tried first, so a word that DemoWorld takes as a direction would hide a
    // command of the same name. Further words are ignored: "n bitte" walks north.
    const QString direction = DemoWorld::direction(command);
    if (!direction.isEmpty()) {
        return {walk(direction)};
    }
    if (command == QLatin1String("schau") || command == QLatin1String("schaue") ||
        command == QLatin1String("l")) {
        return {look()};
    }
    if (command == QLatin1String("sag") || command == QLatin1String("sage")) {
        return {say(rest)};
    }
    if (command == QLatin1String("i") || command == QLatin1String("inventar")) {
        return {inventory.arg(QLatin1String(item), QLatin1String(reset))};
    }
    if (command == QLatin1String("ausruestung")) {
        return {equipment.arg(QLatin1String(item), QLatin1String(reset))};
    }
    if (command == QLatin1String("info")) {
        return {attributes.arg(name)};
    }
    if (command == QLatin1String("liste")) {
        return {quests()};
    }
    if (command == QLatin1String("fertigkeiten")) {
        return {skills};
    }
    if (command == QLatin1String("hilfe")) {
        return {help};
    }
    if (command == QLatin1String("ende")) {
        // The only answer that sets leave; the others give just the text and keep its default of
        // false.
        return {QStringLiteral("Auf Wiedersehen, %1! Bis bald in Eldrakar.\n").arg(name), true};
    }
    // Quotes the whole trimmed line as typed, not just the lowered command word. Because all
    // values go into one arg() call, a typed "%2" is shown as such and not replaced by the colour
    // code.
    return {QStringLiteral("Wie bitte? Mit „%1“ kann ich leider nichts anfangen. "
                           "Versuch es doch mit %2hilfe%3.\n")
                .arg(trimmed, QLatin1String(hint), QLatin1String(reset))};
}

QString Adventure::walk(const QString& direction)
{
    const QString target = DemoWorld::exitTarget(DemoWorld::room(roomId), direction);
    // A known direction without an exit ends here, and the position and visited set stay as they
    // were. On the market square "norden" yields "tempel", while "nordoben" yields nothing.
    if (target.isEmpty()) {
        return QStringLiteral("In diese Richtung geht es nicht weiter.\n");
    }
    // Must be set before look(), which describes whatever room roomId names.
    roomId = target;
    visited.insert(roomId);
    return look();
}

QString Adventure::say(const QString& words) const
{
    if (words.isEmpty()) {
        return QStringLiteral("Was möchtest Du sagen?\n");
    }
    return QStringLiteral("%1Du sagst: %2%3\n")
        .arg(QLatin1String(speech), words, QLatin1String(reset));
}

QString Adventure::quests() const
{
    // A task is done once its room has been entered, and it stays done. From the start, "norden"
    // and then "oben" reach "turm" and tick the first box. The ids have to match those in
    // DemoWorld; a misspelt one would leave its box empty for good.
    const auto mark = [this](const char* roomIdOfQuest) {
        return visited.contains(QLatin1String(roomIdOfQuest)) ? QStringLiteral("[x]")
                                                              : QStringLiteral("[ ]");
    };
    return QStringLiteral("Deine Aufgaben:\n"
                          "  %1 Steig auf den Glockenturm.\n"
                          "  %2 Sieh Dich im Gewölbe unter dem Marktplatz um.\n"
                          "  %3 Besuche den Waldrand vor dem Südtor.\n")
        .arg(mark("turm"), mark("gewoelbe"), mark("wald"));
}
