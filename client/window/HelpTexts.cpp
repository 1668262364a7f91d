#include "window/HelpTexts.h"

#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {

QString joined(std::initializer_list<const char*> lines)
{
    QStringList texts;
    for (const char* line : lines) {
        texts.append(QCoreApplication::translate("Vexto", line));
    }
    return texts.join(QLatin1Char('\n'));
}

} // namespace

QString featureHelpText()
{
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
               "<Vexto> => Strg + Umschalt + V schaltet Vorlesen an und aus (auch in den "
               "Einstellungen)",
               "<Vexto> => Escape in der Eingabezeile hält das Vorlesen sofort an",
               "<Vexto> => Strg + 1 bis Strg + 0 (Zahlenreihe) lesen die letzten zehn Zeilen vor,",
               "           Strg + 1 die neueste",
               "<Vexto> => Strg + Umschalt + L startet den Lesemodus in der Ausgabe:",
               "           Pfeiltasten zeilen- und zeichenweise, Strg + Pfeil wortweise,",
               "           Pos1/Ende, Strg + Pos1/Ende; Escape oder Tippen kehrt zur Eingabe "
               "zurück",
               "<Vexto> => Mit Orca: Orcas Laptop-Belegung lässt den Nummernblock zum Gehen frei",
               "           (Orca-Einstellungen, Allgemein, Tastaturbelegung: Laptop)",
               "<Vexto> => Orcas Befehl für die Statusleiste liest die letzte Meldung vor",
           });
}

QString navigationHelpText()
{
    return QStringLiteral("\n\n") +
           joined({
               "<Vexto> Navigation: ",
               "<Vexto> ===========",
               "",
               "<Vexto> => Navigiert wird mit dem Nummernblock (NUM muss aktiv sein)",
               "<Vexto> => Die Eingaben können mit Strg und Alt modifiziert werden",
               "",
               "<Vexto> => 7 = nordwesten",
               "<Vexto> => 8 = norden",
               "<Vexto> => 9 = nordosten",
               "<Vexto> => 6 = osten",
               "<Vexto> => 3 = südosten",
               "<Vexto> => 2 = süden",
               "<Vexto> => 1 = südwesten",
               "<Vexto> => 4 = westen",
               "",
               "<Vexto> => Strg + 5 = unten",
               "<Vexto> => Strg + 7 = nordwestunten",
               "<Vexto> => Strg + 8 = nordunten",
               "<Vexto> => Strg + 9 = nordostunten",
               "<Vexto> => Strg + 6 = ostunten",
               "<Vexto> => Strg + 3 = südostunten",
               "<Vexto> => Strg + 2 = südunten",
               "<Vexto> => Strg + 1 = südwestunten",
               "<Vexto> => Strg + 4 = westunten",
               "",
               "<Vexto> => Alt + 5 = oben",
               "<Vexto> => Alt + 7 = nordwestoben",
               "<Vexto> => Alt + 8 = nordoben",
               "<Vexto> => Alt + 9 = nordostoben",
               "<Vexto> => Alt + 6 = ostoben",
               "<Vexto> => Alt + 3 = südostoben",
               "<Vexto> => Alt + 2 = südoben",
               "<Vexto> => Alt + 1 = südwestoben",
               "<Vexto> => Alt + 4 = westoben",
           }) +
           QStringLiteral("\n\n");
}
