/*
 * Builds the two help texts, one on features and one on navigation, from fixed lines and from
 * lines made out of the key table. The feature help walks the key groups and keeps those that have
 * a screen-reader text; the navigation help asks the table for each keypad digit under each
 * modifier. Both name the keys through the same function, so a changed binding appears in the help
 * without an edit here. Everything is translated and put together anew on each call.
 */
#include "window/HelpTexts.h"

#include "settings/SettingsFile.h"
#include "window/KeyTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {

// Eleven characters long; the continuation lines in the texts below are indented by the same
// eleven spaces, so they line up in a fixed-width font.
constexpr const char* lineStart = "<Vexto> => ";

QString translated(const char* text)
{
    return QCoreApplication::translate("Vexto", text);
}

// Each line is looked up in the translation by itself, so changing one leaves the others'
// translations valid. There is no line break after the last line: callers add the ones between
// blocks.
QString joined(std::initializer_list<const char*> lines)
{
    QStringList texts;
    for (const char* line : lines) {
        texts.append(translated(line));
    }
    return texts.join(QLatin1Char('\n'));
}

// "Strg + Umschalt + V"; a keypad digit is named by its digit alone.
QString keyName(const KeyBinding& binding)
{
    // The order of the checks fixes the order of the names, whatever way the modifiers were
    // combined. The keypad modifier is not asked for. Qt's key codes for letters and digits equal
    // their character codes, so Key_V (0x56) becomes "V" below; other keys would need a name of
    // their own, as Escape has.
    QStringList parts;
    const Qt::KeyboardModifiers held = binding.modifiers.held;
    if (held & Qt::ControlModifier) {
        parts << translated("Strg");
    }
    if (held & Qt::ShiftModifier) {
        parts << translated("Umschalt");
    }
    if (held & Qt::AltModifier) {
        parts << translated("Alt");
    }
    // The help names only letters, digits and Escape.
    parts << (binding.key == Qt::Key_Escape ? translated("Escape") : QString(QChar(binding.key)));
    return parts.join(QStringLiteral(" + "));
}

// What the screen-reader part of the feature help says of an action after its keys; null for
// the actions it leaves out.
const char* screenReaderHelp(KeyAction action)
{
    // The texts are only marked for translation here and translated by the caller. They start in
    // mid-sentence because the key names and a space come before them.
    switch (action) {
    case KeyAction::ToggleSpeech:
        return QT_TRANSLATE_NOOP("Vexto", "schaltet Vorlesen an und aus (auch in den "
                                          "Einstellungen)");
    case KeyAction::StopSpeech:
        return QT_TRANSLATE_NOOP("Vexto", "in der Eingabezeile hält das Vorlesen sofort an");
    case KeyAction::SpeakLine:
        return QT_TRANSLATE_NOOP("Vexto", "(Zahlenreihe) lesen die letzten zehn Zeilen vor,\n"
                                          "           Strg + 1 die neueste");
    case KeyAction::ReadingMode:
        return QT_TRANSLATE_NOOP("Vexto",
                                 "startet den Lesemodus in der Ausgabe:\n"
                                 "           Pfeiltasten zeilen- und zeichenweise, Strg + Pfeil "
                                 "wortweise,\n"
                                 "           Pos1/Ende, Strg + Pos1/Ende; Escape oder Tippen "
                                 "kehrt zur Eingabe zurück");
    default:
        return nullptr;
    }
}

QString screenReaderKeyLines()
{
    QStringList lines;
    for (const KeyGroup& group : keyGroups()) {
        // The first key's action decides for the whole group, so the keys of a group share one
        // help text.
        const char* help = screenReaderHelp(group.first->action);
        if (!help) {
            continue;
        }
        QString keys = keyName(*group.first);
        // Compares pointers: a group of a single key has the same binding as first and last and
        // gets no range.
        if (group.last != group.first) {
            keys += translated(" bis ") + keyName(*group.last);
        }
        lines << QLatin1String(lineStart) + keys + QLatin1Char(' ') + translated(help);
    }
    return lines.join(QLatin1Char('\n'));
}

// Clockwise from the north-west, after the keypad's middle, which goes only up or down.
constexpr int compassOrder[] = {5, 7, 8, 9, 6, 3, 2, 1, 4};

// One block per modifier, each after an empty line.
QString walkingKeyLines()
{
    QStringList lines;
    // NoModifier stands for the keypad digit alone and makes the first block.
    for (const Qt::KeyboardModifier modifier :
         {Qt::NoModifier, Qt::ControlModifier, Qt::AltModifier}) {
        // As the first entry too, this makes the result begin with a line break, which
        // navigationHelpText counts on.
        lines << QString();
        for (const int digit : compassOrder) {
            // The digit is added to Key_0, so 7 asks for Key_7. The keypad modifier has to be in
            // the query to mean the keypad's digit and not the one in the number row.
            const KeyBinding binding = windowKey(Qt::Key_0 + digit, Qt::KeypadModifier | modifier);
            // A digit that does not walk under this modifier gets no line, so the blocks may
            // differ in length.
            if (binding.action != KeyAction::Walk) {
                continue;
            }
            // The game's words spell ü as ue; the help writes the German word.
            const QString direction =
                QString::fromLatin1(binding.word).replace(QLatin1String("ue"), QStringLiteral("ü"));
            // The keys are named from the binding found, not from the loop's values: one for Key_8
            // with Control held reads "Strg + 8 = " and then the direction.
            lines << QLatin1String(lineStart) + keyName(binding) + QStringLiteral(" = ") +
                         direction;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString featureHelpText()
{
    // The line with the settings path stands apart from the joined blocks because its %1 is filled
    // after translation, and arg must touch that line alone. As joined and screenReaderKeyLines
    // end without a line break, each seam between two parts adds one; leaving it out would run two
    // lines together.
    return QStringLiteral("\n\n") +
           joined({
               "<Vexto> Funktionen: ",
               "<Vexto> ===========",
               "",
               "<Vexto> => Scrollrad in der Konsole scrollt durch die Ausgabe",
               "<Vexto> => Strg + Scrollrad vergrößert/verkleinert die Schriftgröße",
               "<Vexto> => Cursortasten navigieren durch die Befehlshistory",
               "<Vexto> => Änderungen von Adresse, Port und TLS werden automatisch sofort "
               "gespeichert",
               "<Vexto> => Änderungen im Einstellungsmenü werden automatisch sofort gespeichert",
               "<Vexto> => In den Einstellungen können Befehle auf den Buttons mit ';' verkettet "
               "werden.",
               "           z.B. 'sag test;sag test2'",
               "<Vexto> => Wenn Logging gewünscht ist, muss das bei jeder neuen Sitzung neu "
               "aktiviert werden.",
               "<Vexto> => Die Eingabezeile wertet Zahlen nur von der Zahlenreihe aus.",
               "           Der Nummernblock ist für die Navigation reserviert.",
               "<Vexto> => !!! Autologin funktioniert nur MIT hinterlegten Logindaten!",
               "<Vexto> => !!! TLS funktioniert nur, wenn es der Server unterstützt!",
           }) +
           QLatin1Char('\n') +
           QCoreApplication::translate("Vexto", "<Vexto> => Die config-Datei liegt unter %1")
               .arg(QDir::toNativeSeparators(settingsFilePath())) +
           QLatin1Char('\n') +
           joined({
               "           Z.B. für Backups wichtig.",
               "",
               "<Vexto> Mit Screenreader: ",
           }) +
           QLatin1Char('\n') + screenReaderKeyLines() + QLatin1Char('\n') +
           joined({
               "<Vexto> => Mit Orca: Orcas Laptop-Belegung lässt den Nummernblock zum Gehen frei",
               "           (Orca-Einstellungen, Allgemein, Tastaturbelegung: Laptop)",
               "<Vexto> => Orcas Befehl für die Statusleiste liest die letzte Meldung vor",
           });
}

QString navigationHelpText()
{
    // One line break before the walking keys is enough for an empty line, since their text begins
    // with a break of its own.
    return QStringLiteral("\n\n") +
           joined({
               "<Vexto> Navigation: ",
               "<Vexto> ===========",
               "",
               "<Vexto> => Navigiert wird mit dem Nummernblock (NUM muss aktiv sein)",
               "<Vexto> => Die Eingaben können mit Strg und Alt modifiziert werden",
           }) +
           QLatin1Char('\n') + walkingKeyLines() + QStringLiteral("\n\n");
}
