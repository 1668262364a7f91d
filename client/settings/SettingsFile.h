#pragma once

#include <QString>

// Names of the groups and keys of the settings file "Vexto.td".
namespace SettingsKey {
constexpr char userGroup[] = "User";
constexpr char buttonsGroup[] = "Buttons";

constexpr char mode[] = "mode";
constexpr char address[] = "address";
constexpr char port[] = "port";
constexpr char tls[] = "tls";
constexpr char autologin[] = "autologin";
constexpr char login[] = "login";
constexpr char pass[] = "pass";
constexpr char key[] = "key";
// "1": new game text and the client's status texts are spoken; "0": off.
constexpr char speech[] = "speech";
// Lines of game text that Vorlesen leaves out: patterns one per line, "*" for any text;
// written when the player first sets some.
constexpr char speechSilent[] = "speech_silent";
// Who speaks for Vorlesen: "screenreader" or "voice"; missing or empty, the screen reader while
// one runs. Written only by the settings dialog.
constexpr char speechOutput[] = "speech_output";
// Hosts ("host:port") that have completed a verified TLS handshake, each by the name typed and
// by the address reached; written when needed.
constexpr char tlsHosts[] = "tls_hosts";
constexpr char buttonsVisible[] = "buttons_vis";

constexpr int buttonCount = 10;
QString buttonText(int n); // "button<n>text", n = 1 … 10
QString buttonCmd(int n);  // "button<n>cmd"
} // namespace SettingsKey

// The settings file beside the executable.
QString settingsFilePath();
